// The target chip behind the firmware: memories, erase, address reach and fuse forms.
#include "SimTestLinks.h"
#include "devices/DeviceObj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace zel::sim::test {

namespace {

constexpr std::uint8_t Ack = 0x0D;

struct Serial {
    explicit Serial(const std::string& chip, const std::string& faults = "")
        : rig(MakeRig(TLinkKind::Serial, TSimBoard::ForDeviceName(chip, ParseSimFaults(faults)))) {
        rig.Link->Start();
        EXPECT_EQ(Go({'P'}, 1), Bytes{Ack});
    }
    Bytes Go(const Bytes& bytes, std::size_t count) { return rig.Link->Transact(bytes, count); }
    // One raw instruction through four 'I' commands; returns the last byte shifted back.
    std::uint8_t Instruction(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
        std::uint8_t back = 0;
        for (std::uint8_t byte : {a, b, c, d}) {
            const Bytes got = Go({'I', byte}, 2);
            EXPECT_EQ(got[1], Ack);
            back = got[0];
        }
        return back;
    }
    TSimChip& Chip() { return rig.Board->Chip(); }
    TSimBoard& Board() { return *rig.Board; }
    TRig rig;
};

Bytes PageWrite(std::uint16_t page, std::size_t size, std::uint8_t value) {
    Bytes q{'Q',
            1,
            0,
            static_cast<std::uint8_t>(size & 0xFF),
            static_cast<std::uint8_t>(page >> 8),
            static_cast<std::uint8_t>(page)};
    q.insert(q.end(), size, value);
    return q;
}

} // namespace

TEST(SimChip, OlderFuseAndLockFormsShareOneWriteInstruction) {
    // AT90S4433: both written with "AC??XXXX"; fuse read "50XXXX??", lock read "58XXXX??".
    Serial s("AT90S4433");
    EXPECT_EQ(s.Go({'F', 0xAC, 0xBA, 0xFF}, 1), Bytes{Ack}); // 101xxxxx: a fuse write
    EXPECT_EQ(s.Go({'L', 0xFC, 0x00}, 1), Bytes{Ack});       // 111xxxxx: a lock write
    EXPECT_EQ(s.Chip().LowFuse(), 0xBA);
    EXPECT_EQ(s.Chip().LockByte(), 0xFC);
    // The datasheet's fuse read "xxKIHCBA" and lock read "xxxxxUTx": the unused bits read
    // as 1, SPIEN (bit 5, out of reach of serial writes) as programmed.
    EXPECT_EQ(s.Go({'f', 0x50, 0xFF, 0xFF}, 2), (Bytes{0xDA, Ack}));
    EXPECT_EQ(s.Go({'l'}, 2), (Bytes{0xFD, Ack}));
    // A raw instruction in the older form is decoded the same way; lock bits once
    // programmed stay programmed (0xFC AND 0xF9).
    s.Instruction(0xAC, 0xF9, 0x00, 0x00);
    EXPECT_EQ(s.Chip().LockByte(), 0xF8);
    EXPECT_EQ(s.Chip().LowFuse(), 0xBA);
}

TEST(SimChip, ReadMapsMoveBits) {
    // Lock read map "TU111111" against write map "11111UT1" (K1): T and U come out on top.
    TSimFuseSlot lock;
    lock.WriteMap = "11111UT1";
    lock.ReadMap = "TU111111";
    lock.Value = 0xFD; // T (bit 1) programmed, U (bit 2) not
    const TSimFuseSlot* slots[] = {&lock};
    EXPECT_EQ(ReadThroughMaps(slots), 0x7F);
    // Two descriptors read by one instruction combine; short maps read missing bits as 1.
    TSimFuseSlot fuse;
    fuse.WriteMap = "111dihg1";
    fuse.ReadMap = "xxdihgx";
    fuse.Value = 0xE1; // d i h g all programmed
    const TSimFuseSlot* both[] = {&fuse};
    EXPECT_EQ(ReadThroughMaps(both), 0xC3);
}

TEST(SimChip, EraseClearsMemoriesAndLockButHonoursEesave) {
    Serial s("ATmega8");
    ASSERT_EQ(s.Go(PageWrite(0, 64, 0x00), 1), Bytes{Ack});
    ASSERT_EQ(s.Go({'G', 0, 1, 0, 0, 4, 1, 2, 3, 4}, 1), Bytes{Ack});
    ASSERT_EQ(s.Go({'L', 0xFF, 0xFC}, 1), Bytes{Ack});
    EXPECT_EQ(s.Go({'E'}, 1), Bytes{Ack});
    EXPECT_EQ(s.Chip().Flash()[0], 0xFF);
    EXPECT_EQ(s.Chip().Eeprom()[0], 0xFF);
    EXPECT_EQ(s.Chip().LockByte(), 0xFF);

    // High fuse "D+0!QPON": programming EESAVE (bit 3) keeps the EEPROM through an erase.
    ASSERT_EQ(s.Go({'F', 0xAC, 0xA8, 0xD1}, 1), Bytes{Ack});
    ASSERT_EQ(s.Go({'G', 0, 1, 0, 0, 4, 1, 2, 3, 4}, 1), Bytes{Ack});
    EXPECT_EQ(s.Go({'E'}, 1), Bytes{Ack});
    EXPECT_EQ(s.Chip().Eeprom()[2], 3);
    EXPECT_EQ(s.Chip().HighFuse(), 0xD1);
}

TEST(SimChip, FlashWritesOnlyClearBitsUntilErased) {
    Serial s("ATmega8");
    ASSERT_EQ(s.Go(PageWrite(1, 64, 0xF0), 1), Bytes{Ack});
    ASSERT_EQ(s.Go(PageWrite(1, 64, 0x3C), 1), Bytes{Ack});
    EXPECT_EQ(s.Chip().Flash()[64], 0x30);
}

// A page or block record is programmed as one run: the same cells, the same revision count
// as byte by byte, with stuck cells, lock modes and a run past the end of the Flash.
TEST(SimChip, RunOfFlashBytesProgramsAsByteByByte) {
    struct Case {
        const char* name;
        std::uint8_t lock;     // lock byte ("11111UT1"): 0xFF mode 1, 0xFD mode 2, 0xF9 mode 3
        std::uint32_t address; // start of the run
        std::vector<std::uint32_t> stuck;
    };
    const Case cases[] = {
        {"open", 0xFF, 8, {}},
        {"stuck cells inside the run", 0xFF, 8, {9, 20}},
        {"run wraps past the end", 0xFF, 56, {2}},
        {"no more writes", 0xFD, 8, {}},
        {"no reads either", 0xF9, 8, {}},
    };
    for (const Case& c : cases) {
        TSimChipParams params;
        params.FlashSize = 64;
        TSimChip byByte(params), run(params);
        std::vector<std::uint8_t> values(16);
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = static_cast<std::uint8_t>(0xF0 ^ (i * 37));
        values[3] = 0xFF; // changes nothing: no revision
        for (TSimChip* chip : {&byByte, &run}) {
            chip->Flash()[10] = 0x0F; // some bits already cleared
            chip->RestoreFuseBytes({0xFF, 0xFF, 0xFF, c.lock});
            for (std::uint32_t cell : c.stuck)
                chip->AddStuckCell(cell);
        }
        for (std::size_t i = 0; i < values.size(); ++i)
            byByte.ProgramFlash(c.address + static_cast<std::uint32_t>(i), values[i]);
        run.ProgramFlash(c.address, values);
        const std::vector<std::uint8_t> want(byByte.Flash().begin(), byByte.Flash().end());
        const std::vector<std::uint8_t> got(run.Flash().begin(), run.Flash().end());
        EXPECT_EQ(got, want) << c.name;
        EXPECT_EQ(run.Revision(), byByte.Revision()) << c.name;
        EXPECT_EQ(run.LockMode(), byByte.LockMode()) << c.name;
    }
    // The cases above are not all alike: the open chip took the bytes, the locked one none.
    TSimChipParams params;
    params.FlashSize = 64;
    TSimChip open(params), locked(params);
    locked.RestoreFuseBytes({0xFF, 0xFF, 0xFF, 0xFD});
    const std::uint8_t zeros[4] = {};
    open.ProgramFlash(0, zeros);
    locked.ProgramFlash(0, zeros);
    EXPECT_EQ(open.Flash()[3], 0x00);
    EXPECT_EQ(locked.Flash()[3], 0xFF);
}

TEST(SimChip, RunOfFlashReadsAsByteByByte) {
    struct Case {
        const char* name;
        std::uint32_t flashSize;
        std::uint8_t lock; // 0xF9: mode 3, every byte reads as the low byte of its address
        std::uint32_t address;
    };
    const Case cases[] = {
        {"open", 512, 0xFF, 200},
        {"wraps past the end", 512, 0xFF, 500},
        {"address beyond the Flash", 512, 0xFF, 1030},
        {"locked", 512, 0xF9, 200},
        {"locked and wrapping", 512, 0xF9, 500},
        {"no Flash", 0, 0xFF, 0},
    };
    for (const Case& c : cases) {
        TSimChipParams params;
        params.FlashSize = c.flashSize;
        TSimChip chip(params);
        for (std::size_t i = 0; i < chip.Flash().size(); ++i)
            chip.Flash()[i] = static_cast<std::uint8_t>(i * 7 + 3);
        chip.RestoreFuseBytes({0xFF, 0xFF, 0xFF, c.lock});
        std::vector<std::uint8_t> want, got(40);
        for (std::uint32_t i = 0; i < got.size(); ++i)
            want.push_back(chip.ReadFlash(c.address + i));
        chip.ReadFlash(c.address, got);
        EXPECT_EQ(got, want) << c.name;
    }
}

TEST(SimChip, EraseKeepsStuckCellsAndFillsTheRest) {
    TSimChipParams params;
    params.FlashSize = 64;
    for (bool withStuck : {false, true}) {
        TSimChip chip(params);
        std::fill(chip.Flash().begin(), chip.Flash().end(), std::uint8_t{0x12});
        if (withStuck)
            chip.AddStuckCell(63);
        chip.ChipErase();
        for (std::uint32_t i = 0; i < 64; ++i)
            EXPECT_EQ(chip.Flash()[i], withStuck && i == 63 ? 0x12 : 0xFF) << i;
    }
}

TEST(SimChip, UpperFlashThroughTheExtendedAddress) {
    Serial s("ATmega2560"); // 256 KiB, 256-byte pages announced as size 0
    s.Instruction(0x4D, 0x00, 0x00, 0xFF);
    ASSERT_EQ(s.Go(PageWrite(3, 256, 0x11), 1), Bytes{Ack});
    s.Instruction(0x4D, 0x00, 0x01, 0xFF);
    ASSERT_EQ(s.Go(PageWrite(3, 256, 0x22), 1), Bytes{Ack});
    EXPECT_EQ(s.Chip().Flash()[3 * 256], 0x11);
    EXPECT_EQ(s.Chip().Flash()[0x20000 + 3 * 256 + 255], 0x22);
    // Reading on: the counter runs through the bank bit and wraps at 128 KiB, where the
    // upper part needs the extended address 1.
    s.Instruction(0x4D, 0x00, 0x00, 0xFF);
    EXPECT_EQ(s.Go({'z', 0}, 1).size(), 1u);
    EXPECT_EQ(s.Go({'A', 0xFF, 0xF8}, 1), Bytes{Ack});
    EXPECT_EQ(s.Go({'z', 1}, 1).size(), 1u);
    s.Chip().Flash()[0x1FFFF] = 0x5A;
    EXPECT_EQ(s.Go({'b', 8, 0}, 9)[7], 0x5A);
    EXPECT_EQ(s.Board().AddressCounter(), 0u);
    s.Instruction(0x4D, 0x00, 0x01, 0xFF);
    const Bytes upper = s.Go({'b', 0x00, 0x04}, 1025); // 0x20000 .. 0x203FF
    EXPECT_EQ(upper[0x2FF], 0xFF);
    EXPECT_EQ(upper[0x300], 0x22); // page 3 of the upper part
    EXPECT_EQ(upper[0x400], Ack);
    // Raw Flash read of the upper part: word address 0x0180 with extended address 1.
    EXPECT_EQ(s.Instruction(0x28, 0x01, 0xFF, 0x00), 0x22); // byte 0x203FF
}

TEST(SimChip, ParamsFromTheCatalogue) {
    auto board = TSimBoard::ForDeviceName("ATmega128");
    const TSimChipParams& params = board->Chip().Params();
    EXPECT_EQ(params.FlashSize, 131072u);
    EXPECT_EQ(params.EepromSize, 4096u);
    EXPECT_EQ(params.PageSize, 256u);
    EXPECT_EQ(params.Signature, (std::array<std::uint8_t, 3>{0x1E, 0x97, 0x02}));
    EXPECT_TRUE(params.LowFuse.Present && params.HighFuse.Present && params.ExtFuse.Present);
    EXPECT_EQ(params.LowFuse.WriteCommand, "ACA0XX??");
    EXPECT_EQ(params.Calibration.size(), 4u);
    EXPECT_THROW(TSimBoard::ForDeviceName("ATmega9"), std::invalid_argument);
}

// Every catalogue device that reads calibration bytes answers with its own values, and the
// bytes of one chip differ from each other, so a copy shows where each byte went.
TEST(SimChip, CalibrationBytesPerChip) {
    const TDeviceList& list = DeviceCatalogue();
    std::set<std::uint8_t> firstBytes;
    int calibrated = 0;
    for (int i = 0; i < list.DeviceCount(); ++i) {
        const TDevice& device = list.DeviceAt(i);
        const TDeviceOptions* options = device.FindOptions(SimHardwareMask);
        if (!options || (options->Capabilities & (dcCalibrationByte | dcFourCalibrationBytes)) == 0)
            continue;
        ++calibrated;
        const TSimChip chip(device);
        const auto& bytes = chip.Params().Calibration;
        const std::size_t want = (options->Capabilities & dcFourCalibrationBytes) ? 4 : 1;
        ASSERT_GE(bytes.size(), want) << device.Name;
        for (std::size_t b = 0; b < bytes.size(); ++b) {
            EXPECT_NE(bytes[b], 0xFF) << device.Name;
            for (std::size_t c = b + 1; c < bytes.size(); ++c)
                EXPECT_NE(bytes[b], bytes[c]) << device.Name;
        }
        firstBytes.insert(bytes[0]);
    }
    EXPECT_GT(calibrated, 10);
    EXPECT_GT(firstBytes.size(), 5u); // chips differ
}

} // namespace zel::sim::test
