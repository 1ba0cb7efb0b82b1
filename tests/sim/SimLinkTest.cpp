// The same firmware conversations over every way of reaching the board: raw pins, the
// in-process serial port and the pseudo-terminal.
#include "SimTestLinks.h"

#include "programmer/ProgrammerIds.h"

#include <gtest/gtest.h>

namespace zel::sim::test {

namespace {

constexpr std::uint8_t Ack = 0x0D;

class SimLink : public ::testing::TestWithParam<TLinkKind> {
protected:
    TRig rig_;
    using ::testing::TestWithParam<TLinkKind>::SetUp;
    void SetUp(const std::string& chip, const std::string& faults = "") {
        rig_ = MakeRig(GetParam(), TSimBoard::ForDeviceName(chip, ParseSimFaults(faults)));
        startBytes_ = rig_.Link->Start();
    }
    TTestLink& Link() { return *rig_.Link; }
    TSimBoard& Board() { return *rig_.Board; }
    bool Parallel() const { return GetParam() == TLinkKind::Parallel; }
    // The identification as this link gets it: by itself after reset, or on 'S'.
    Bytes Identification() {
        if (Parallel())
            return startBytes_;
        return Link().Transact({'S'}, 10);
    }
    Bytes startBytes_;
};

Bytes Page(std::size_t size, std::uint8_t seed) {
    Bytes page(size);
    for (std::size_t i = 0; i < size; ++i)
        page[i] = static_cast<std::uint8_t>(seed + i * 7);
    return page;
}

} // namespace

TEST_P(SimLink, IdentifiesItselfAndReportsVersions) {
    SetUp("ATmega8");
    Bytes expected = Text(std::string(EditionIdentification));
    if (!Parallel())
        expected.push_back(Ack);
    EXPECT_EQ(Identification(), expected);
    // On the parallel link 'S' answers too, with the reply code.
    Bytes asked = Text(std::string(EditionIdentification));
    asked.push_back(Ack);
    EXPECT_EQ(Link().Transact({'S'}, 10), asked);
    EXPECT_EQ(Link().Transact({'V'}, 3), (Bytes{0x03, 0x64, Ack}));
    EXPECT_EQ(Link().Transact({'v'}, 3), (Bytes{HardwareVersionMajor, HardwareVersionMinor, Ack}));
}

TEST_P(SimLink, KeepsTheParametersItReceives) {
    SetUp("ATmega8");
    EXPECT_EQ(Link().Transact({'T', 10, 10, 9, 9}, 1), Bytes{Ack});
    EXPECT_EQ(Link().Transact({'X', 0x00, 20}, 1), Bytes{Ack});
    EXPECT_EQ(Link().Transact({'O', 0x14, 0x06, 4}, 1), Bytes{Ack});
    TSimParameters expected{10, 10, 9, 9, 20, 0x14, 0x06, 4};
    EXPECT_EQ(Board().Parameters(), expected);
}

TEST_P(SimLink, PagedWriteReadsBackWithAnAutoIncrementingAddress) {
    SetUp("ATmega8"); // 64-byte pages
    ASSERT_EQ(Link().Transact({'P'}, 1), Bytes{Ack});
    const Bytes page1 = Page(64, 0x11), page3 = Page(64, 0x5A);
    Bytes q{'Q', 2, 0, 64, 0, 1};
    q.insert(q.end(), page1.begin(), page1.end());
    q.insert(q.end(), {64, 0, 3});
    q.insert(q.end(), page3.begin(), page3.end());
    EXPECT_EQ(Link().Transact(q, 1), Bytes{Ack});

    EXPECT_EQ(Link().Transact({'z', 0}, 1).size(), 1u);
    EXPECT_EQ(Link().Transact({'A', 0x00, 0x40}, 1), Bytes{Ack});
    Bytes read;
    for (int block = 0; block < 12; ++block) { // 0x40 .. 0x100, 16 bytes at a time
        Bytes got = Link().Transact({'b', 16, 0}, 17);
        ASSERT_EQ(got.back(), Ack);
        read.insert(read.end(), got.begin(), got.end() - 1);
    }
    EXPECT_EQ(Bytes(read.begin(), read.begin() + 64), page1);
    EXPECT_EQ(Bytes(read.begin() + 64, read.begin() + 128), Bytes(64, 0xFF));
    EXPECT_EQ(Bytes(read.begin() + 128, read.end()), page3);
}

TEST_P(SimLink, ByteWiseBlocksAndEepromBlocks) {
    SetUp("AT90S8515"); // byte-wise Flash
    ASSERT_EQ(Link().Transact({'P'}, 1), Bytes{Ack});
    EXPECT_EQ(Link().Transact({'A', 0x01, 0x00}, 1), Bytes{Ack});
    const Bytes block = Page(64, 3);
    Bytes b{'B'};
    b.insert(b.end(), block.begin(), block.end());
    EXPECT_EQ(Link().Transact(b, 1), Bytes{Ack});
    EXPECT_EQ(Link().Transact(b, 1), Bytes{Ack}); // the address ran on to 0x140
    auto flash = Board().Chip().Flash();
    EXPECT_EQ(Bytes(flash.begin() + 0x100, flash.begin() + 0x140), block);
    EXPECT_EQ(Bytes(flash.begin() + 0x140, flash.begin() + 0x180), block);
    EXPECT_EQ(flash[0xFF], 0xFF);

    Bytes g{'G', 0, 2, 0x00, 0x10, 16};
    const Bytes e1 = Page(16, 0x80), e2 = Page(16, 0x20);
    g.insert(g.end(), e1.begin(), e1.end());
    g.insert(g.end(), {0x01, 0xF0, 16});
    g.insert(g.end(), e2.begin(), e2.end());
    EXPECT_EQ(Link().Transact(g, 1), Bytes{Ack});
    EXPECT_EQ(Link().Transact({'z', 0}, 1).size(), 1u);
    EXPECT_EQ(Link().Transact({'A', 0, 0}, 1), Bytes{Ack});
    Bytes eeprom;
    for (int i = 0; i < 8; ++i) { // 512 bytes
        Bytes got = Link().Transact({'g'}, 65);
        ASSERT_EQ(got.back(), Ack);
        eeprom.insert(eeprom.end(), got.begin(), got.end() - 1);
    }
    EXPECT_EQ(Bytes(eeprom.begin() + 0x10, eeprom.begin() + 0x20), e1);
    EXPECT_EQ(Bytes(eeprom.begin() + 0x1F0, eeprom.end()), e2);
    EXPECT_EQ(eeprom[0], 0xFF);
}

TEST_P(SimLink, FuseWriteAndReadInTheTemplatesForms) {
    SetUp("ATmega8");
    ASSERT_EQ(Link().Transact({'P'}, 1), Bytes{Ack});
    EXPECT_EQ(Link().Transact({'F', 0xAC, 0xA0, 0xE4}, 1), Bytes{Ack}); // "ACA0XX??"
    EXPECT_EQ(Link().Transact({'f', 0x50, 0x00, 0xFF}, 2), (Bytes{0xE4, Ack}));
    EXPECT_EQ(Link().Transact({'F', 0xAC, 0xA8, 0xC9}, 1), Bytes{Ack}); // high "ACA8XX??"
    EXPECT_EQ(Link().Transact({'f', 0x58, 0x08, 0xFF}, 2), (Bytes{0xC9, Ack}));
    EXPECT_EQ(Link().Transact({'L', 0xFF, 0xFC}, 1), Bytes{Ack}); // "ACFFXX??"
    // The lock read map "xxYXWVUT" reads the two top bits as 1.
    EXPECT_EQ(Link().Transact({'l'}, 2), (Bytes{0xFC, Ack}));
    EXPECT_EQ(Board().Chip().LowFuse(), 0xE4);
    EXPECT_EQ(Board().Log().Of('F').front(), (TSimCommandRecord{'F', {0xAC, 0xA0, 0xE4}}));
}

TEST_P(SimLink, SignatureCalibrationAndRawInstructions) {
    SetUp("ATmega8");
    ASSERT_EQ(Link().Transact({'P'}, 1), Bytes{Ack});
    EXPECT_EQ(Link().Transact({'s'}, 4), (Bytes{0x1E, 0x93, 0x07, Ack}));
    const std::uint8_t cal0 = Board().Chip().CalibrationByte(0);
    EXPECT_EQ(Link().Transact({'K'}, 2), (Bytes{cal0, Ack}));
    // Calibration byte 3 through four 'I' transfers; the target echoes bytes 1 and 2.
    Bytes back;
    for (std::uint8_t b : {0x38, 0x00, 0x03, 0xFF}) {
        Bytes got = Link().Transact({'I', b}, 2);
        ASSERT_EQ(got[1], Ack);
        back.push_back(got[0]);
    }
    EXPECT_EQ(back, (Bytes{0x00, 0x38, 0x00, Board().Chip().CalibrationByte(3)}));
}

TEST_P(SimLink, TargetCommandsNeedProgrammingMode) {
    SetUp("ATmega8");
    EXPECT_EQ(Link().Transact({'s'}, 5), (Bytes{0xFF, 0xFF, 0xFF, '?', 'C'}));
    ASSERT_EQ(Link().Transact({'P'}, 1), Bytes{Ack});
    EXPECT_TRUE(Board().InProgMode());
    ASSERT_EQ(Link().Transact({'p'}, 1), Bytes{Ack});
    EXPECT_EQ(Link().Transact({'E'}, 2), (Bytes{'?', 'C'}));
    EXPECT_EQ(Link().Transact({'#'}, 2), (Bytes{'?', '?'}));
}

// A host that stops in the middle of a command leaves the board inside it: nothing but the
// reset line ends it, so the next bytes are taken as its data.
TEST_P(SimLink, BoardLeftInsideACommandTakesTheNextBytesAsData) {
    SetUp("ATmega8");
    ASSERT_EQ(Link().Transact({'P'}, 1), Bytes{Ack});
    Bytes q{'Q', 2, 0, 64, 0, 1};
    const Bytes page = Page(64, 0x21);
    q.insert(q.end(), page.begin(), page.end());
    Link().Send(q); // the second record never comes
    EXPECT_TRUE(Board().InCommand());
    Link().Send({'S'});
    EXPECT_TRUE(Board().InCommand()) << "'S' started a command inside the record";
    EXPECT_TRUE(Board().Log().Of('S').empty());
    // The rest of the second record (the 'S' was its size byte: 83 bytes) ends the command.
    Link().Send(Bytes(2 + 83, 0xFF));
    EXPECT_FALSE(Board().InCommand());
    EXPECT_EQ(Link().Receive(1), Bytes{Ack});
}

INSTANTIATE_TEST_SUITE_P(AllLinks, SimLink,
                         ::testing::Values(TLinkKind::Parallel, TLinkKind::Serial, TLinkKind::Pty),
                         [](const auto& info) { return LinkName(info.param); });

} // namespace zel::sim::test
