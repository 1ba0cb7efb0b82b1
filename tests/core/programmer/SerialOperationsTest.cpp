// The device operations over the serial link: every operation on three kinds of Flash,
// the waits the link adds per page and block, and each fault of the simulated board with
// the message it ends in.

#include "common/SerialFixture.h"

#include "programmer/SmartParallel.h"

namespace zel {
namespace {

using SerialOperationsTest = SimSerialTest;

TEST_F(SerialOperationsTest, EveryOperationOnByteWisePagedAndLargeFlash) {
    for (const char* name : {"AT90S8515", "ATmega8", "ATmega2560"}) {
        SCOPED_TRACE(name);
        Make(name);
        Connect();
        const std::int32_t flashSize = device->FlashSize;
        THexList flash = Image(flashSize);
        Fill(flash, 0, 300);
        Fill(flash, std::uint32_t(flashSize) - 200, 200, 9);
        programmer->EraseChip();
        programmer->ProgramFlash(flash);
        EXPECT_EQ(board->Chip().Flash()[299], flash.GetValue(299));
        EXPECT_EQ(board->Chip().Flash()[std::size_t(flashSize) - 1],
                  flash.GetValue(std::uint32_t(flashSize) - 1));
        EXPECT_NO_THROW(programmer->VerifyFlash(flash, true));
        EXPECT_EQ(flash.GetStatus(std::uint32_t(flashSize) - 1), TProgStatus{ps_verified});
        THexList read = Image(flashSize);
        programmer->ReadFlash(read);
        for (std::uint32_t a : {0u, 299u, 300u, std::uint32_t(flashSize) - 1})
            EXPECT_EQ(read.GetValue(a), flash.GetValue(a)) << a;

        THexList eeprom = Image(device->EepromSize);
        Fill(eeprom, 3, 40);
        programmer->ProgramEEPROM(eeprom);
        EXPECT_NO_THROW(programmer->VerifyEEPROM(eeprom, true));
        THexList eepromRead = Image(device->EepromSize);
        programmer->ReadEEPROM(eepromRead);
        EXPECT_EQ(eepromRead.GetValue(42), eeprom.GetValue(42));
        EXPECT_EQ(eepromRead.GetValue(43), 0xFF);
        EXPECT_TRUE(lines.empty());
    }
}

TEST_F(SerialOperationsTest, FusesAndLockBits) {
    Make("ATmega8");
    Connect();
    programmer->WriteFuses(0xE1, false);
    EXPECT_EQ(board->Chip().LowFuse(), 0xE1);
    programmer->WriteHighFuses(0xD9);
    EXPECT_EQ(board->Chip().HighFuse(), 0xD9);
    EXPECT_EQ(programmer->ReadFuseByte(false), 0xE1);
    EXPECT_EQ(programmer->ReadHighFuseByte(), 0xD9);
    const std::uint8_t lockBefore = programmer->ReadLockByte();
    programmer->WriteLockBits(0xFC);
    EXPECT_NE(board->Chip().LockByte(), 0xFF);
    EXPECT_NE(programmer->ReadLockByte(), lockBefore);
    std::string calibration;
    programmer->ReadCalibrationBytes(2, calibration);
    EXPECT_EQ(calibration.size(), 4u);
}

TEST_F(SerialOperationsTest, FlashPagesAndEepromBlocksWaitOnTheSerialLink) {
    Make("ATmega8");
    Connect();
    programmer->EnsureTarget();
    context.Link.SckSpeed = 2;
    THexList flash = Image(device->FlashSize);
    Fill(flash, 0, 64); // one page of data; every page still gets its wait
    board->ClearLog();
    const std::int64_t took = Elapsed([&] { programmer->ProgramFlash(flash); });
    const std::int64_t pages = device->FlashSize / device->PageSize;
    const std::int64_t bytes = std::int64_t(Log().Received.size());
    const std::int64_t mandated = pages * 2 * device->FlashDelay * 1000 + bytes * (2 * 300 + 150);
    EXPECT_GE(took, mandated);
    EXPECT_LE(took, mandated + bytes * 8 + pages * 8 + 20'000);

    context.Link.SckSpeed = 0;
    THexList eeprom = Image(device->EepromSize);
    Fill(eeprom, 0, 2);
    Fill(eeprom, 100, 1);
    const std::int64_t block = device->HasCapability(4, dcEepromPaged) && device->EepromPageSize
                                   ? device->EepromPageSize
                                   : 16;
    board->ClearLog();
    const std::int64_t eepromTook = Elapsed([&] { programmer->ProgramEEPROM(eeprom); });
    const std::int64_t eepromBytes = std::int64_t(Log().Received.size());
    const std::int64_t eepromMandated = 2 * block * device->EepromDelay * 1000 + eepromBytes * 150;
    EXPECT_GE(eepromTook, eepromMandated);
    EXPECT_LE(eepromTook, eepromMandated + eepromBytes * 8 + 20'000);
}

TEST_F(SerialOperationsTest, ReplyFaultsEndTheOperationWithTheirMessages) {
    struct Case {
        const char* faults;
        std::string message;
    };
    for (const Case& c :
         {Case{"no-target", ETargetNotFound().what()}, Case{"bad-checksum", "Bad CheckSum"},
          Case{"verify-fail", "Your target device failed verification"}}) {
        Make("ATmega8", c.faults);
        Connect();
        THexList flash = Image(device->FlashSize);
        Fill(flash, 0, 64);
        EXPECT_EQ(MessageOf<Exception>([&] { programmer->ProgramFlash(flash); }), c.message)
            << c.faults;
        EXPECT_FALSE(programmer->InProgMode) << c.faults;
    }
}

TEST_F(SerialOperationsTest, LineFaultsMidOperation) {
    // Armed at the first progress report, after the target check: a garbled reply code and
    // a board that goes silent.
    struct Case {
        const char* what;
        bool garble;          // otherwise the board stops
        std::uint32_t offset; // bytes still sent after arming
        const char* message;
    };
    // The 'z' answer comes, then the reply code of 'A' is garbled or missing: a reply code
    // is waited for with the ready wait, a data byte with the byte wait.
    for (const Case& c :
         {Case{"garble", true, 2, CommsFailedMessage}, Case{"stall", false, 1, TimedOutMessage},
          Case{"stall data", false, 0, CommsFailedMessage}}) {
        SCOPED_TRACE(c.what);
        Make("ATmega8");
        programmer->Connect();
        bool armed = true;
        programmer->SetOnProgress([&](int, int) {
            if (!armed)
                return;
            armed = false;
            const auto sent = std::uint32_t(Log().Sent.size());
            if (c.garble)
                board->Faults().GarbleByte = sent + c.offset;
            else
                board->Faults().StallAfter = sent + c.offset;
        });
        THexList eeprom = Image(device->EepromSize);
        EXPECT_EQ(MessageOf<EISPException>([&] { programmer->ReadEEPROM(eeprom); }), c.message);
    }
}

TEST_F(SerialOperationsTest, CellFaultsShowInTheVerify) {
    Make("ATmega8", "stuck=0041");
    Connect();
    THexList flash = Image(device->FlashSize);
    Fill(flash, 0, 128);
    programmer->ProgramFlash(flash);
    EXPECT_EQ(MessageOf<EVerifyError>([&] { programmer->VerifyFlash(flash, true); }),
              "Flash: Verification Failed");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Verify Failed at 0041h: Read ", 0), 0u) << lines[0];
    EXPECT_EQ(flash.GetStatus(0x41), TProgStatus{ps_failed});

    // A chip that does not erase keeps old zero bits under the new data.
    Make("ATmega8", "no-erase");
    board->Chip().Flash()[5] = 0x00;
    Connect();
    programmer->EraseChip();
    programmer->ProgramFlash(flash);
    EXPECT_THROW(programmer->VerifyFlash(flash, true), EVerifyError);

    // The parallel echo has no meaning on the serial link.
    Make("ATmega8", "bad-echo");
    EXPECT_NO_THROW(programmer->Connect());
}

} // namespace
} // namespace zel
