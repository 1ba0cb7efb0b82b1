// The chip's lock bits, fuse reads and fuse lock-outs as the datasheets describe them, for
// one device of each fuse family; and the write faults counted in writes.
#include "SimTestLinks.h"

#include <gtest/gtest.h>

namespace zel::sim::test {

namespace {

constexpr std::uint8_t Ack = 0x0D;

int Hex(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// An instruction from a descriptor template: hex pairs as they stand, "??" the data, the
// rest 0.
std::array<std::uint8_t, 4> FromTemplate(const std::string& templ, std::uint8_t data) {
    std::array<std::uint8_t, 4> bytes{};
    for (std::size_t i = 0; i < 4; ++i) {
        const char a = templ[2 * i], b = templ[2 * i + 1];
        if (a == '?')
            bytes[i] = data;
        else if (Hex(a) >= 0 && Hex(b) >= 0)
            bytes[i] = static_cast<std::uint8_t>(Hex(a) * 16 + Hex(b));
    }
    return bytes;
}

// The byte of `map` with the bits of `letters` programmed (0), every other bit 1.
std::uint8_t Programmed(const std::string& map, const std::string& letters) {
    std::uint8_t value = 0xFF;
    for (std::size_t i = 0; i < 8; ++i) {
        if (letters.find(map[i]) != std::string::npos)
            value = static_cast<std::uint8_t>(value & ~(0x80 >> i));
    }
    return value;
}

struct TFamilyCase {
    const char* device;
    bool fusesLocked; // modes 2 and 3 also lock the fuses
};

} // namespace

TEST(SimChipLocks, EnforcedForEachFuseFamily) {
    for (const TFamilyCase& c : {
             TFamilyCase{"ATtiny12", false},  // Tiny 10/11/12 frame
             TFamilyCase{"AT90S2323", false}, // S8535 / Tiny22 frame
             TFamilyCase{"ATmega8", true},    // fuse maps
             TFamilyCase{"AT90S2313", false}, // lock bits only
             TFamilyCase{"ATmega103", false}, TFamilyCase{"ATmega163", true}, // Mega 83/163 frame
             TFamilyCase{"AT90S4433", false},                                 // Tiny 2 frame
         }) {
        SCOPED_TRACE(c.device);
        auto board = TSimBoard::ForDeviceName(c.device);
        TSimChip& chip = board->Chip();
        const TSimFuseSlot lock = chip.Params().LockBits;
        const auto writeLock = [&](const std::string& letters) {
            chip.Instruction(FromTemplate(lock.WriteCommand, Programmed(lock.WriteMap, letters)),
                             TSimAccess::Lock);
        };
        chip.ProgramFlash(0, 0x12);
        chip.WriteEeprom(0, 0x34);
        EXPECT_EQ(chip.LockMode(), 1);

        writeLock("T"); // LB1: mode 2
        EXPECT_EQ(chip.LockMode(), 2);
        chip.ProgramFlash(1, 0x00);
        chip.WriteEeprom(1, 0x00);
        EXPECT_EQ(chip.ReadFlash(1), 0xFF) << "mode 2 refuses Flash writes";
        EXPECT_EQ(chip.ReadEeprom(1), 0xFF) << "mode 2 refuses EEPROM writes";
        EXPECT_EQ(chip.ReadFlash(0), 0x12) << "mode 2 still reads";
        EXPECT_EQ(chip.ReadEeprom(0), 0x34);

        // A fuse write: one bit that neither locks the chip out nor picks its clock.
        const TSimFuseSlot low = chip.Params().LowFuse;
        if (low.Present) {
            std::size_t bit = 0;
            while (bit < 8 &&
                   std::string("01xXDKABCF").find(low.WriteMap[bit]) != std::string::npos)
                ++bit;
            ASSERT_LT(bit, 8u);
            const std::uint8_t before = chip.LowFuse();
            const std::uint8_t flipped = static_cast<std::uint8_t>(before ^ (0x80 >> bit));
            chip.Instruction(FromTemplate(low.WriteCommand, flipped), TSimAccess::Fuse);
            EXPECT_EQ(chip.LowFuse(), c.fusesLocked ? before : flipped);
        }

        writeLock(""); // unprogramming by a write is not possible
        EXPECT_EQ(chip.LockMode(), 2);
        writeLock("TU"); // mode 3: the locked pattern reads back
        EXPECT_EQ(chip.LockMode(), 3);
        EXPECT_EQ(chip.ReadFlash(0), 0x00);
        EXPECT_EQ(chip.ReadFlash(0x45), 0x45);
        EXPECT_EQ(chip.ReadEeprom(0), 0x00);

        chip.ChipErase(); // the only way back
        EXPECT_EQ(chip.LockMode(), 1);
        chip.ProgramFlash(1, 0x56);
        EXPECT_EQ(chip.ReadFlash(1), 0x56);
    }
}

TEST(SimChipFuses, ReadsGiveTheChipsOwnBytes) {
    struct Case {
        const char* device;
        char slot;
        std::uint8_t written;
        std::uint8_t read;
        const char* why;
    };
    for (const Case& c : {
             Case{"ATmega8", 'H', 0xD1, 0xD1, "read as written"},
             Case{"ATmega162", 'E', 0xF9, 0xF9, "M161C and BODLEVEL unshifted, bit 0 reads 1"},
             Case{"AT90PWM2/3", 'E', 0xF8, 0xF8, "BOOTSZ and BOOTRST read as written"},
             Case{"AT90PWM316", 'E', 0xFA, 0xFA, "BOOTSZ and BOOTRST read as written"},
             Case{"ATmega103", 'L', 0xB5, 0xD5, "SPIEN (bit 5) reads programmed"},
             Case{"AT90S2333", 'L', 0xBA, 0xDA, "SPIEN (bit 5) reads programmed"},
             Case{"AT90S4433", 'L', 0xBF, 0xDF, "SPIEN (bit 5) reads programmed"},
         }) {
        SCOPED_TRACE(std::string(c.device) + ": " + c.why);
        auto board = TSimBoard::ForDeviceName(c.device);
        TSimChip& chip = board->Chip();
        const TSimChipParams& p = chip.Params();
        const TSimFuseSlot& slot = c.slot == 'L'   ? p.LowFuse
                                   : c.slot == 'H' ? p.HighFuse
                                                   : p.ExtFuse;
        ASSERT_TRUE(slot.Present);
        chip.Instruction(FromTemplate(slot.WriteCommand, c.written), TSimAccess::Fuse);
        EXPECT_EQ(chip.Instruction(FromTemplate(slot.ReadCommand, 0), TSimAccess::Fuse), c.read);
    }
}

namespace {

struct Serial {
    explicit Serial(const std::string& chip, const std::string& faults = "")
        : rig(MakeRig(TLinkKind::Serial, TSimBoard::ForDeviceName(chip, ParseSimFaults(faults)))) {
        rig.Link->Start();
    }
    Bytes Go(const Bytes& bytes, std::size_t count) { return rig.Link->Transact(bytes, count); }
    // Leaves programming mode and enters it again, through the target's reset.
    Bytes Reenter() {
        EXPECT_EQ(Go({'p'}, 1), Bytes{Ack});
        return Go({'P'}, 1) == Bytes{Ack} ? Bytes{Ack} : Bytes{'?', rig.Link->Receive(1)[0]};
    }
    TSimChip& Chip() { return rig.Board->Chip(); }
    TRig rig;
};

} // namespace

TEST(SimChipFuses, FusesThatLockTheChipOutTakeEffectAtTheNextReset) {
    struct Case {
        const char* device;
        Bytes write; // an 'F' command
        const char* why;
    };
    for (const Case& c : {
             Case{"ATmega8", {'F', 0xAC, 0xA8, 0x59}, "RSTDISBL programmed"},
             Case{"ATmega48", {'F', 0xAC, 0xA8, 0xFF}, "SPIEN unprogrammed"},
             Case{"ATmega8", {'F', 0xAC, 0xA0, 0xE0}, "CKSEL 0000: an external clock"},
             Case{"AT90S4433", {'F', 0xAC, 0xB8, 0x00}, "CKSEL 000: an external clock"},
         }) {
        SCOPED_TRACE(std::string(c.device) + ": " + c.why);
        Serial s(c.device);
        ASSERT_EQ(s.Go({'P'}, 1), Bytes{Ack});
        ASSERT_EQ(s.Go(c.write, 1), Bytes{Ack});
        // Still in programming mode: the fuses read back as written.
        EXPECT_EQ(s.Go({'s'}, 4)[3], Ack);
        EXPECT_EQ(s.Reenter(), (Bytes{'?', 'C'}));
        EXPECT_EQ(s.Go({'s'}, 5), (Bytes{0xFF, 0xFF, 0xFF, '?', 'C'}));
        EXPECT_EQ(s.Chip().Instruction({0x30, 0x00, 0x00, 0x00}), 0xFF) << "nothing answers";
        EXPECT_EQ(s.Reenter(), (Bytes{'?', 'C'})) << "every later reset too";
        s.Chip().HighVoltageRecover();
        EXPECT_EQ(s.Reenter(), Bytes{Ack});
        EXPECT_EQ(s.Go({'s'}, 4)[0], 0x1E);
    }
    // ATtiny12's SPIEN is out of reach of serial programming: a write leaves it programmed.
    Serial tiny("ATtiny12");
    ASSERT_EQ(tiny.Go({'P'}, 1), Bytes{Ack});
    ASSERT_EQ(tiny.Go({'F', 0xAC, 0xA0, 0x72}, 1), Bytes{Ack}); // "IHKDFCBA", K = 1
    EXPECT_EQ(tiny.Chip().LowFuse(), 0x52);
    EXPECT_EQ(tiny.Reenter(), Bytes{Ack});
}

TEST(SimWriteFaults, HitTheWritesTheyDescribeCountedFromOne) {
    // Start-up reads work under both faults.
    for (const char* fault : {"bad-checksum", "verify-fail"}) {
        Serial s("ATmega8", fault);
        ASSERT_EQ(s.Go({'P'}, 1), Bytes{Ack}) << fault;
        EXPECT_EQ(s.Go({'s'}, 4), (Bytes{0x1E, 0x93, 0x07, Ack})) << fault;
        EXPECT_EQ(s.Go({'b', 2, 0}, 3), (Bytes{0xFF, 0xFF, Ack})) << fault;
        EXPECT_EQ(s.Go({'E'}, 1), Bytes{Ack}) << fault;
        EXPECT_EQ(s.Go({'F', 0xAC, 0xA0, 0xE2}, 2),
                  (Bytes{'?', std::uint8_t(fault[0] == 'b' ? '$' : 'V')}))
            << "a fuse write is a write";
    }
    struct Case {
        const char* faults;
        Bytes reply;
        Bytes eeprom; // the first byte of each of the four records afterwards
    };
    for (const Case& c : {
             Case{"bad-checksum@3", {'?', '$'}, {1, 2, 0xFF, 0xFF}},
             Case{"verify-fail@3", {'?', 'V'}, {1, 2, 3, 0xFF}},
             Case{"bad-checksum@9", {Ack}, {1, 2, 3, 4}},
         }) {
        SCOPED_TRACE(c.faults);
        Serial s("ATmega8", c.faults);
        ASSERT_EQ(s.Go({'P'}, 1), Bytes{Ack});
        // Four 4-byte EEPROM records in one 'G': the third write fails mid-transfer.
        Bytes g{'G', 0, 4};
        for (std::uint8_t r = 0; r < 4; ++r)
            g.insert(g.end(), {0, static_cast<std::uint8_t>(r * 4), 4, std::uint8_t(r + 1),
                               std::uint8_t(r + 1), std::uint8_t(r + 1), std::uint8_t(r + 1)});
        EXPECT_EQ(s.Go(g, c.reply.size()), c.reply);
        for (std::size_t r = 0; r < 4; ++r)
            EXPECT_EQ(s.Chip().Eeprom()[r * 4], c.eeprom[r]) << "record " << r;
        // The board is at a command boundary: the next write (a later count) succeeds.
        ASSERT_EQ(s.Go({'P'}, 1), Bytes{Ack});
        EXPECT_EQ(s.Go({'G', 0, 1, 0, 0x20, 1, 9}, 1), Bytes{Ack});
    }
}

} // namespace zel::sim::test
