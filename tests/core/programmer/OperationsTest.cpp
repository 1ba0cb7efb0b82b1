// The device operations on a byte-wise, a paged and a 256 KiB device, with the bytes the
// simulated board received, the statuses left in the image and the progress reported.

#include "SimFixture.h"

#include <algorithm>

#include "base/isperrors.h"

namespace zel {
namespace {

using OperationsTest = SimParallelTest;

// What EnsureTarget sends on a connected link outside programming mode: parameters,
// programming mode, signature between slow and normal parameters.
constexpr std::string_view EnsureLetters = "TXOPTXOsTXO";

std::vector<std::uint8_t> Bytes(const THexList& image, std::uint32_t from, std::uint32_t count) {
    const auto values = image.Values();
    return {values.begin() + from, values.begin() + from + count};
}

std::vector<std::uint8_t> Bytes(std::span<const std::uint8_t> memory, std::uint32_t from,
                                std::uint32_t count) {
    return {memory.begin() + from, memory.begin() + from + count};
}

bool AllStatus(const THexList& image, std::uint32_t from, std::uint32_t to, TProgStatus status) {
    for (std::uint32_t a = from; a < to; ++a)
        if (image.GetStatus(a) != status)
            return false;
    return true;
}

// Speed codes of the 'O' commands, in order.
std::vector<int> Speeds(const sim::TSimLog& log) {
    std::vector<int> speeds;
    for (const auto& o : log.Of('O'))
        speeds.push_back(o.Data.at(2));
    return speeds;
}

TEST_F(OperationsTest, ByteWiseFlashSendsUsedBlocksOnly) {
    Make("AT90S8515");
    Connect();
    THexList image = Image(device->FlashSize);
    programmer->ProgramFlash(image);
    EXPECT_EQ(Log().Letters(), EnsureLetters) << "a blank image sends nothing more";

    Fill(image, 0x0000, 64);
    Fill(image, 0x0100, 64);
    board->ClearLog();
    programmer->ProgramFlash(image);
    const std::string letters = Log().Letters();
    EXPECT_EQ(letters.substr(letters.size() - 5), "zABAB");
    const auto a = Log().Of('A');
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].Data, (std::vector<std::uint8_t>{0x00, 0x00}));
    EXPECT_EQ(a[1].Data, (std::vector<std::uint8_t>{0x01, 0x00}));
    EXPECT_EQ(Log().Of('B')[1].Data, Bytes(image, 0x100, 64));
    EXPECT_EQ(Bytes(board->Chip().Flash(), 0, 0x140), Bytes(image, 0, 0x140));
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0x40, 8192}, {0x140, 8192}}));
}

TEST_F(OperationsTest, ByteWiseReadAndVerifyCoverTheWholeFlash) {
    Make("AT90S8515");
    Connect();
    THexList image = Image(device->FlashSize);
    Fill(image, 0, 8192, 3);
    programmer->ProgramFlash(image);
    progress.clear();
    programmer->VerifyFlash(image, true);
    EXPECT_TRUE(AllStatus(image, 0, 8192, ps_verified));
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(progress.size(), 1u + 8192 / 16);

    THexList read = Image(device->FlashSize);
    programmer->ReadFlash(read);
    EXPECT_EQ(Bytes(read, 0, 8192), Bytes(image, 0, 8192));
    EXPECT_TRUE(AllStatus(read, 0, 8192, ps_read));
    // 'b' asks for 16 bytes: count lo, hi.
    EXPECT_EQ(Log().Of('b').back().Data, (std::vector<std::uint8_t>{16, 0}));
}

TEST_F(OperationsTest, FlashVerifyMarksEveryDifferenceAndLogsAThousand) {
    Make("ATmega8");
    Connect();
    THexList image = Image(device->FlashSize);
    Fill(image, 0, 8192);
    programmer->ProgramFlash(image);
    for (std::uint32_t a = 0; a < 1500; ++a)
        image.SetValue(a * 5, std::uint8_t(image.GetValue(a * 5) ^ 0x01));
    EXPECT_EQ(MessageOf<EVerifyError>([&] { programmer->VerifyFlash(image, true); }),
              "Flash: Verification Failed");
    EXPECT_EQ(lines.size(), 1000u);
    char first[80];
    std::snprintf(first, sizeof first,
                  "Verify Failed at 0000h: Read %02Xh - Should have been %02Xh",
                  board->Chip().Flash()[0], image.GetValue(0));
    EXPECT_EQ(lines.front(), first);
    int failed = 0;
    for (std::uint32_t a = 0; a < 8192; ++a) {
        const bool differs = a % 5 == 0 && a / 5 < 1500;
        EXPECT_EQ(image.GetStatus(a), differs ? ps_failed : ps_verified) << a;
        failed += differs;
    }
    EXPECT_EQ(failed, 1500);
}

TEST_F(OperationsTest, PagedFlashSendsUsedPagesInOneCommand) {
    Make("ATmega8");
    Connect();
    THexList image = Image(device->FlashSize);
    Fill(image, 0, 128);    // pages 0 and 1
    Fill(image, 5 * 64, 1); // page 5
    programmer->ProgramFlash(image);
    const auto q = Log().Of('Q');
    ASSERT_EQ(q.size(), 1u);
    ASSERT_EQ(q[0].Data.size(), 2u + 3 * (3 + 64));
    EXPECT_EQ(q[0].Data[0], 3);
    EXPECT_EQ(q[0].Data[1], 0);
    const std::uint8_t* record = &q[0].Data[2 + 2 * 67];
    EXPECT_EQ((std::vector<std::uint8_t>{record[0], record[1], record[2]}),
              (std::vector<std::uint8_t>{64, 0, 5}));
    EXPECT_TRUE(Log().Of('A').empty()) << "paged writes carry their page numbers";
    EXPECT_EQ(Bytes(board->Chip().Flash(), 0, 8192), Bytes(image, 0, 8192));
    // A report before the pages and after each of the 128 pages, never past its maximum.
    ASSERT_EQ(progress.size(), 129u);
    EXPECT_EQ(progress.front(), (std::pair<int, int>{0, 3}));
    EXPECT_EQ(progress.back(), (std::pair<int, int>{3, 3}));
    EXPECT_TRUE(
        std::all_of(progress.begin(), progress.end(), [](auto p) { return p.first <= p.second; }));
    programmer->VerifyFlash(image, true);
}

TEST_F(OperationsTest, LargeFlashUsesBothHalvesAndTheExtendedAddress) {
    Make("ATmega2560");
    Connect();
    THexList image = Image(device->FlashSize);
    Fill(image, 0, std::uint32_t(device->FlashSize), 9);
    programmer->ProgramFlash(image);
    EXPECT_EQ(Log().Of('Q').size(), 2u);
    EXPECT_EQ(progress.back(), (std::pair<int, int>{1024, 1024}));
    EXPECT_TRUE(
        std::equal(image.Values().begin(), image.Values().end(), board->Chip().Flash().begin()));

    programmer->VerifyFlash(image, true);
    EXPECT_TRUE(AllStatus(image, 0, 0x40000, ps_verified));
    THexList read = Image(device->FlashSize);
    programmer->ReadFlash(read);
    EXPECT_TRUE(std::equal(read.Values().begin(), read.Values().end(), image.Values().begin()));
}

TEST_F(OperationsTest, LargeFlashWithDataOnlyAbove128KiB) {
    Make("ATmega2560");
    Connect();
    THexList image = Image(device->FlashSize);
    Fill(image, 0x20000 + 3 * 256 + 7, 10);
    programmer->ProgramFlash(image);
    // Extended address 0, no lower 'Q', extended address 1, one upper 'Q'.
    const std::string letters = Log().Letters();
    EXPECT_EQ(letters.substr(EnsureLetters.size()), "IIIIIIIIQ");
    const auto i = Log().Of('I');
    EXPECT_EQ(i[6].Data, std::vector<std::uint8_t>{1});
    const auto q = Log().Of('Q');
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ((std::vector<std::uint8_t>(q[0].Data.begin(), q[0].Data.begin() + 5)),
              (std::vector<std::uint8_t>{1, 0, 0, 0, 3}))
        << "page 3 of the upper part, size 0";
    EXPECT_EQ(Bytes(board->Chip().Flash(), 0x20300, 256), Bytes(image, 0x20300, 256));
    EXPECT_EQ(progress.front(), (std::pair<int, int>{0, 0}));
    EXPECT_EQ(progress.back(), (std::pair<int, int>{1024, 1024}));
}

TEST_F(OperationsTest, EepromWithAndWithoutPartialWrite) {
    Make("ATmega8");
    Connect();
    THexList image = Image(device->EepromSize);
    EXPECT_EQ(MessageOf<EISPException>([&] { programmer->ProgramEEPROM(image); }),
              "EEPROM buffer is empty");
    EXPECT_TRUE(Log().Received.empty()) << "refused before touching the link";

    const std::int32_t block = device->HasCapability(4, dcEepromPaged) && device->EepromPageSize
                                   ? device->EepromPageSize
                                   : 16;
    context.Link.PartialWrite = false;
    board->Chip().Eeprom()[0] = 0x12;
    programmer->ProgramEEPROM(image);
    const auto g = Log().Of('G');
    ASSERT_EQ(g.size(), 1u);
    const std::int32_t count = device->EepromSize / block;
    EXPECT_EQ(g[0].Data[0] << 8 | g[0].Data[1], count);
    EXPECT_EQ(std::int32_t(g[0].Data.size()), 2 + count * (3 + block));
    EXPECT_EQ(board->Chip().Eeprom()[0], 0xFF) << "blank blocks are written too";

    context.Link.PartialWrite = true;
    Fill(image, 0x21, 3);
    board->ClearLog();
    programmer->ProgramEEPROM(image);
    const auto g2 = Log().Of('G');
    EXPECT_EQ(g2[0].Data[1], 1);
    EXPECT_EQ(
        (std::vector<std::uint8_t>(g2[0].Data.begin() + 2, g2[0].Data.begin() + 5)),
        (std::vector<std::uint8_t>{0, std::uint8_t(0x21 / block * block), std::uint8_t(block)}));
    EXPECT_EQ(Bytes(board->Chip().Eeprom(), 0, 512), Bytes(image, 0, 512));

    programmer->VerifyEEPROM(image, true);
    EXPECT_EQ(image.GetStatus(0x21), ps_verified);
    EXPECT_EQ(image.GetStatus(0x20), ps_normal) << "0xFF bytes are skipped with PartialWrite";

    board->Chip().Eeprom()[0x22] ^= 0x80;
    EXPECT_EQ(MessageOf<EVerifyError>([&] { programmer->VerifyEEPROM(image, true); }),
              "EEPROM: Verification Failed");
    EXPECT_EQ(image.GetStatus(0x22), ps_failed);
    ASSERT_EQ(lines.size(), 1u);
    char line[80];
    std::snprintf(line, sizeof line, "Verify Failed at 0022h: Read %02Xh - Should have been %02Xh",
                  board->Chip().Eeprom()[0x22], image.GetValue(0x22));
    EXPECT_EQ(lines[0], line);

    THexList read = Image(device->EepromSize);
    board->ClearLog();
    programmer->ReadEEPROM(read);
    EXPECT_EQ(Bytes(read, 0, 512), Bytes(board->Chip().Eeprom(), 0, 512));
    EXPECT_TRUE(AllStatus(read, 0, 512, ps_read));
    EXPECT_EQ(Log().Of('g').size(), 512u / 64);
}

TEST_F(OperationsTest, EraseSignatureAndSlowParameters) {
    Make("ATmega8");
    Connect();
    board->Chip().Flash()[10] = 0x00;
    programmer->EraseChip();
    EXPECT_EQ(board->Chip().Flash()[10], 0xFF);
    EXPECT_EQ(board->Chip().ChipErases(), 1);
    std::string letters = Log().Letters();
    EXPECT_EQ(letters.substr(letters.size() - 9), "TXOzAETXO");
    auto speeds = Speeds(Log());
    EXPECT_EQ(speeds[speeds.size() - 2], 4);
    EXPECT_EQ(speeds.back(), 0);

    std::string signature = "old";
    programmer->ReadSignature(signature);
    EXPECT_EQ(signature, "1E9307");

    // A dead target: the erase still goes out and its reply fails the operation.
    Make("ATmega8", "no-target");
    Connect();
    EXPECT_THROW(programmer->EraseChip(), ETargetNotFound);
    EXPECT_EQ(Log().Of('E').size(), 1u);
}

TEST_F(OperationsTest, FuseWritesUseTheTemplatesAndReadBack) {
    Make("ATmega8");
    Connect();
    programmer->WriteFuses(0xE1, false);
    EXPECT_EQ(Log().Of('F').back().Data, (std::vector<std::uint8_t>{0xAC, 0xA0, 0xE1}));
    EXPECT_EQ(Log().Of('f').back().Data, (std::vector<std::uint8_t>{0x50, 0x00, 0xFF}));
    EXPECT_EQ(board->Chip().LowFuse(), 0xE1);
    auto speeds = Speeds(Log());
    EXPECT_EQ(speeds.back(), 0) << "normal speed again at the end";
    EXPECT_EQ(std::count(speeds.begin(), speeds.end(), 4), 4);

    programmer->WriteHighFuses(0xD9);
    EXPECT_EQ(Log().Of('F').back().Data, (std::vector<std::uint8_t>{0xAC, 0xA8, 0xD9}));
    EXPECT_EQ(programmer->ReadHighFuseByte(), 0xD9);
    EXPECT_EQ(Log().Of('f').back().Data, (std::vector<std::uint8_t>{0x58, 0x08, 0xFF}));
    EXPECT_EQ(programmer->ReadFuseByte(false), 0xE1);
}

// A paged 8 KiB device of the given descriptors, answering with the ATmega8 signature.
std::unique_ptr<TDevice> TestDevice(std::unique_ptr<TFuseOptions> low,
                                    std::unique_ptr<TExtFuses> ext,
                                    std::unique_ptr<TLockBits> lock) {
    std::vector<std::unique_ptr<TDeviceOptions>> options;
    options.push_back(std::make_unique<TDeviceOptions>(
        4, dcReadFuses | dcWriteFuses | dcExtFuses | dcPagedFlash, std::move(low), std::move(lock),
        std::move(ext), nullptr, TTimings(9, 9, 5)));
    auto device = std::make_unique<TDevice>("TESTCHIP", 4, 1, 8192, 512, std::move(options));
    device->PageSize = 64;
    const std::string_view signatures[] = {"1E9307"};
    device->AddSignatures(signatures);
    return device;
}

TEST_F(OperationsTest, FuseReadBackIsComparedOnlyWhenTheMapsAgree) {
    // Bits the read map fixes at 1 read back as 1 whatever was written.
    const auto test = TestDevice(
        std::make_unique<TFuseOptions>("1111DCBA", "1111DCBA", "ACA0XX??", "5000XX??", "11111111"),
        std::make_unique<TExtFuses>("111111$+", "xxxxxx$+", "ACA4XX??", "5008XX??", "11111111"),
        nullptr);
    MakeFor(*test);
    Connect();
    EXPECT_EQ(MessageOf<EVerifyError>([&] { programmer->WriteFuses(0x05, false); }),
              "Low Fuses: Verification Failed");
    EXPECT_EQ(Log().Of('F').back().Data, (std::vector<std::uint8_t>{0xAC, 0xA0, 0x05}));
    EXPECT_NO_THROW(programmer->WriteFuses(0xF5, false));
    EXPECT_EQ(Speeds(Log()).back(), 0);
    EXPECT_NO_THROW(programmer->WriteFuses(0x01, true)) << "maps differ: nothing compared";
    EXPECT_EQ(Log().Of('F').back().Data, (std::vector<std::uint8_t>{0xAC, 0xA4, 0x01}));
    EXPECT_THROW(programmer->WriteHighFuses(0x00), EISPException) << "no high fuse byte";
}

TEST_F(OperationsTest, TemplatesBecomeTheCommandBytes) {
    struct Case {
        const char* write;
        const char* read;
        std::uint8_t value;
        std::vector<std::uint8_t> f; // after 'F'
        std::vector<std::uint8_t> r; // after 'f'
    };
    const Case cases[] = {
        {"ACA0XX??", "5000XX??", 0xE1, {0xAC, 0xA0, 0xE1}, {0x50, 0x00, 0xFF}},
        {"AC??XXXX", "58XXXX??", 0xBF, {0xAC, 0xBF, 0xFF}, {0x58, 0xFF, 0xFF}},
        {"ACA8XX??", "5808XX??", 0x12, {0xAC, 0xA8, 0x12}, {0x58, 0x08, 0xFF}},
        {"ACZZXX??", "5Q08XX??", 0x34, {0xAC, 0x00, 0x34}, {0x00, 0x08, 0xFF}},
    };
    for (const Case& c : cases) {
        // Maps that differ: the read-back is not compared, so only the bytes count here.
        const auto test = TestDevice(
            std::make_unique<TFuseOptions>("11111111", "xxxxxxxx", c.write, c.read, "11111111"),
            nullptr, nullptr);
        MakeFor(*test);
        Connect();
        programmer->WriteFuses(c.value, false);
        EXPECT_EQ(Log().Of('F').back().Data, c.f) << c.write;
        EXPECT_EQ(Log().Of('f').back().Data, c.r) << c.read;
    }
    for (auto [templ, bytes] : {std::pair{"ACFFXX??", std::vector<std::uint8_t>{0xFF, 0xFC}},
                                std::pair{"AC??XXXX", std::vector<std::uint8_t>{0xFC, 0x00}}}) {
        const auto test = TestDevice(
            nullptr, nullptr,
            std::make_unique<TLockBits>("11111UT1", "11111UT1", templ, "5800XX??", "11111111"));
        MakeFor(*test);
        Connect();
        programmer->WriteLockBits(0xFC);
        EXPECT_EQ(Log().Of('L').back().Data, bytes) << templ;
    }
}

TEST_F(OperationsTest, LockBitsWithAndWithoutDescriptor) {
    Make("ATmega8");
    Connect();
    const std::string templ = device->FindOptions(4)->LockBits->WriteCommand;
    programmer->WriteLockBits(0xFC);
    const auto l = Log().Of('L').back().Data;
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0], templ.substr(2, 2) == "??" ? 0xFC : HexPairToByte(templ.substr(2, 2)));
    EXPECT_EQ(l[1], templ.substr(6, 2) == "??" ? 0xFC : HexPairToByte(templ.substr(6, 2)));
    EXPECT_EQ(Speeds(Log()), (std::vector<int>{0, 4, 0})) << "lock writes run at normal speed";
    board->ClearLog();
    programmer->ReadLockByte();
    EXPECT_EQ(Log().Of('l').size(), 1u);
    EXPECT_EQ(Speeds(Log()).back(), 0);

    const auto test = TestDevice(nullptr, nullptr, nullptr);
    MakeFor(*test);
    Connect();
    programmer->WriteLockBits(0xFC);
    EXPECT_EQ(Log().Of('L').back().Data, (std::vector<std::uint8_t>{0xFC, 0xFF}));
}

TEST_F(OperationsTest, CalibrationBytes) {
    Make("ATmega8");
    Connect();
    std::string text = "AB";
    programmer->ReadCalibrationBytes(4, text);
    const auto i = Log().Of('I');
    ASSERT_EQ(i.size(), 16u);
    std::string expected = "AB";
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(i[std::size_t(n * 4)].Data, std::vector<std::uint8_t>{0x38});
        EXPECT_EQ(i[std::size_t(n * 4 + 2)].Data, std::vector<std::uint8_t>{std::uint8_t(n)});
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", board->Chip().CalibrationByte(std::uint32_t(n)));
        expected += hex;
    }
    EXPECT_EQ(text, expected);
    EXPECT_EQ(programmer->ReadCalibrationByte(), board->Chip().CalibrationByte(0));
    EXPECT_EQ(Speeds(Log()).back(), 0);
}

// Current parts, one of each page and memory layout: a full Flash image and the EEPROM go
// in and come back; the fuse, lock and calibration bytes read as the chip holds them.
TEST_F(OperationsTest, CurrentPartsProgramVerifyAndReadTheirBytes) {
    for (const char* name : {"ATmega328P", "ATmega328PB", "ATmega1284P", "ATmega32U4", "ATmega16U2",
                             "ATtiny841", "ATtiny1634", "ATtiny861", "ATtiny88", "ATtiny4313",
                             "ATmega8A", "AT90USB1286", "ATmega324PB"}) {
        SCOPED_TRACE(name);
        Make(name);
        Connect();
        std::string signature;
        programmer->ReadSignature(signature);
        EXPECT_TRUE(device->IsKnownSignature(signature)) << signature;

        const auto flashSize = static_cast<std::uint32_t>(device->FlashSize);
        THexList image = Image(device->FlashSize);
        Fill(image, 0, flashSize, 7);
        programmer->EraseChip();
        programmer->ProgramFlash(image);
        programmer->VerifyFlash(image, true);
        EXPECT_TRUE(AllStatus(image, 0, flashSize, ps_verified));
        EXPECT_EQ(Bytes(board->Chip().Flash(), 0, flashSize), Bytes(image, 0, flashSize));
        THexList read = Image(device->FlashSize);
        programmer->ReadFlash(read);
        EXPECT_EQ(Bytes(read, 0, flashSize), Bytes(image, 0, flashSize));

        const auto eepromSize = static_cast<std::uint32_t>(device->EepromSize);
        THexList eeprom = Image(device->EepromSize);
        Fill(eeprom, 0, eepromSize, 9);
        programmer->ProgramEEPROM(eeprom);
        programmer->VerifyEEPROM(eeprom, true);
        EXPECT_TRUE(AllStatus(eeprom, 0, eepromSize, ps_verified));
        EXPECT_EQ(Bytes(board->Chip().Eeprom(), 0, eepromSize), Bytes(eeprom, 0, eepromSize));

        const TDeviceOptions& options = *device->FindOptions(4);
        EXPECT_EQ(programmer->ReadFuseByte(false), BitsToByte(options.LowFuse->DefaultValue));
        if (options.HighFuse) {
            EXPECT_EQ(programmer->ReadHighFuseByte(), BitsToByte(options.HighFuse->DefaultValue));
        }
        if (options.Capabilities & dcExtFuses) {
            EXPECT_EQ(programmer->ReadFuseByte(true), BitsToByte(options.ExtFuse->DefaultValue));
        }
        EXPECT_EQ(programmer->ReadLockByte(), board->Chip().LockByte());
        ASSERT_GE(device->CalibrationBytes, 1);
        EXPECT_EQ(programmer->ReadCalibrationByte(), board->Chip().CalibrationByte(0));
        std::string calibration;
        programmer->ReadCalibrationBytes(device->CalibrationBytes, calibration);
        EXPECT_EQ(calibration.size(), 2u * static_cast<std::size_t>(device->CalibrationBytes));
        EXPECT_TRUE(lines.empty());
        lines.clear();
    }
}

TEST_F(OperationsTest, PriorityIsLoweredForFlashAndRestoredOnEveryPath) {
    TThreadPriority current = TThreadPriority::tpHigher;
    std::vector<TThreadPriority> seen;
    context.ThreadPriority = {[&] { return current; }, [&](TThreadPriority p) { current = p; }};
    Make("ATmega8");
    programmer->SetOnProgress([&](int, int) {
        seen.push_back(current);
        if (abortAt > 0 && int(seen.size()) == abortAt)
            throw EAbortOp();
    });
    Connect();
    THexList image = Image(device->FlashSize);
    Fill(image, 0, 256);
    programmer->ProgramFlash(image);
    EXPECT_EQ(current, TThreadPriority::tpHigher);
    programmer->VerifyFlash(image, true);
    EXPECT_EQ(current, TThreadPriority::tpHigher);
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(),
                            [](auto p) { return p == TThreadPriority::tpLowest; }));
    abortAt = int(seen.size()) + 2;
    THexList read = Image(device->FlashSize);
    EXPECT_THROW(programmer->ReadFlash(read), EAbortOp);
    EXPECT_EQ(current, TThreadPriority::tpHigher);
    image.SetValue(0, 0x00); // differs from the chip now
    abortAt = 0;
    EXPECT_THROW(programmer->VerifyFlash(image, true), EVerifyError);
    EXPECT_EQ(current, TThreadPriority::tpHigher);
}

TEST_F(OperationsTest, AbortAtAProgressReportLeavesTheLinkUsable) {
    Make("ATmega8");
    Connect();
    THexList image = Image(device->FlashSize);
    Fill(image, 0, 8192);

    // Inside the page stream: the board still waits for pages when the abort comes.
    abortAt = 3;
    EXPECT_THROW(programmer->ProgramFlash(image), EAbortOp);
    abortAt = 0;
    THexList read = Image(device->FlashSize);
    programmer->ReadFlash(read);
    EXPECT_EQ(Bytes(read, 0, 128), Bytes(image, 0, 128)) << "the pages sent are written";
    EXPECT_TRUE(std::all_of(read.Values().begin() + 256, read.Values().end(), [](std::uint8_t v) {
        return v == 0xFF;
    })) << "nothing of the next command was taken as page data";
    programmer->ProgramFlash(image);
    programmer->VerifyFlash(image, true);

    // Between read blocks: no reconnect needed.
    const auto connects = Log().Of('V').size();
    abortAt = int(progress.size()) + 5;
    EXPECT_THROW(programmer->VerifyFlash(image, true), EAbortOp);
    abortAt = 0;
    programmer->VerifyFlash(image, true);
    EXPECT_EQ(Log().Of('V').size(), connects);

    // Inside the EEPROM block stream, after the first block. With a Flash delay of 1 the
    // next command's parameters would form a whole EEPROM record at address 0x5401 (0x001
    // on this chip) if the board were not reset first.
    programmer->FlashTime = 1;
    THexList eeprom = Image(device->EepromSize);
    Fill(eeprom, 0, 512);
    abortAt = int(progress.size()) + 2;
    EXPECT_THROW(programmer->ProgramEEPROM(eeprom), EAbortOp);
    abortAt = 0;
    THexList readBack = Image(device->EepromSize);
    programmer->ReadEEPROM(readBack);
    EXPECT_EQ(readBack.GetValue(1), eeprom.GetValue(1));
    programmer->ProgramEEPROM(eeprom);
    programmer->VerifyEEPROM(eeprom, true);
}

} // namespace
} // namespace zel
