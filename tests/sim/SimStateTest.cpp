// The chip's state kept in a file between runs, written whole.
#include "SimTestLinks.h"
#include "common/TempFolder.h"

#include "sim/SimState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zel::sim::test {

namespace {

constexpr std::uint8_t Ack = 0x0D;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

TEST(SimChipState, ProgrammedInOneRunStillThereInTheNext) {
    zel::test::TTempFolder folder;
    const std::string state = folder.File("chip.state");
    {
        TRig rig = MakeRig(TLinkKind::Serial,
                           TSimBoard::ForDeviceName("ATmega8", ParseSimFaults("state=" + state)));
        rig.Link->Start();
        ASSERT_EQ(rig.Link->Transact({'P'}, 1), Bytes{Ack});
        Bytes q{'Q', 1, 0, 64, 0, 3};
        for (int i = 0; i < 64; ++i)
            q.push_back(static_cast<std::uint8_t>(i));
        ASSERT_EQ(rig.Link->Transact(q, 1), Bytes{Ack});
        ASSERT_EQ(rig.Link->Transact({'G', 0, 1, 0x01, 0xFF, 2, 0xAB, 0xCD}, 1), Bytes{Ack});
        ASSERT_EQ(rig.Link->Transact({'F', 0xAC, 0xA8, 0xD1}, 1), Bytes{Ack});
        ASSERT_EQ(rig.Link->Transact({'L', 0xFF, 0xFE}, 1), Bytes{Ack});
        EXPECT_EQ(rig.Board->StateError(), "");
    }
    // Kept after every command, so nothing waits for the board to end; no temporary file
    // stays beside it.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        files += entry.path().filename() == "chip.state" ? 1 : 100;
    EXPECT_EQ(files, 1u);

    auto next = TSimBoard::ForDeviceName("ATmega8", ParseSimFaults("state=" + state));
    TSimChip& chip = next->Chip();
    EXPECT_EQ(chip.Flash()[3 * 64 + 10], 10);
    EXPECT_EQ(chip.Flash()[3 * 64 + 64], 0xFF);
    EXPECT_EQ(chip.Eeprom()[0x1FF], 0xAB);
    EXPECT_EQ(chip.Eeprom()[0], 0xCD); // the record wrapped around the 512 bytes
    EXPECT_EQ(chip.HighFuse(), 0xD1);
    EXPECT_EQ(chip.LockMode(), 2);

    // A fresh chip without the word.
    EXPECT_EQ(TSimBoard::ForDeviceName("ATmega8")->Chip().Flash()[3 * 64 + 10], 0xFF);
}

TEST(SimChipState, HighVoltageRecoveryBringsALockedOutChipBack) {
    zel::test::TTempFolder folder;
    const std::string words = "state=" + folder.File("chip.state");
    {
        TRig rig =
            MakeRig(TLinkKind::Serial, TSimBoard::ForDeviceName("ATmega8", ParseSimFaults(words)));
        rig.Link->Start();
        ASSERT_EQ(rig.Link->Transact({'P'}, 1), Bytes{Ack});
        ASSERT_EQ(rig.Link->Transact({'F', 0xAC, 0xA8, 0x59}, 1), Bytes{Ack}); // RSTDISBL
    }
    for (const auto& [extra, reply] : {std::pair<std::string, Bytes>{"", {'?', 'C'}},
                                       {",hv-recover", {Ack}},
                                       {"", {Ack}}}) { // the recovery is kept too
        SCOPED_TRACE(words + extra);
        TRig rig = MakeRig(TLinkKind::Serial,
                           TSimBoard::ForDeviceName("ATmega8", ParseSimFaults(words + extra)));
        rig.Link->Start();
        EXPECT_EQ(rig.Link->Transact({'P'}, reply.size()), reply);
    }
}

TEST(SimChipState, RefusesAFileItCannotTrust) {
    zel::test::TTempFolder folder;
    const std::string state = folder.File("chip.state");
    SaveChipState(TSimBoard::ForDeviceName("ATmega16")->Chip(), state);
    const std::string other = ReadAll(state);
    SaveChipState(TSimBoard::ForDeviceName("ATmega8")->Chip(), state);
    const std::string good = ReadAll(state);
    struct Case {
        std::string text;
        const char* says;
    };
    for (const Case& c : {
             Case{other, "another chip"},
             Case{"not a state\n", "not a chip state file"},
             Case{good.substr(0, good.size() - 4), "ends early"},
         }) {
        zel::test::TTempFolder::Write(state, c.text);
        try {
            TSimBoard::ForDeviceName("ATmega8", ParseSimFaults("state=" + state));
            ADD_FAILURE() << c.says;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(state), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    // A file that cannot be written is reported and the board goes on.
    auto board = TSimBoard::ForDeviceName(
        "ATmega8", ParseSimFaults("state=" + folder.File("missing/chip.state")));
    board->Chip().WriteEeprom(0, 1);
    board->KeepState();
    EXPECT_NE(board->StateError().find("missing/chip.state"), std::string::npos);
}

// A run that ends inside a command leaves the board inside it, as a board on the bench stays
// powered: the next run's bytes are that command's data until it ends.
TEST(SimChipState, BoardEndedInsideACommandStaysInsideIt) {
    zel::test::TTempFolder folder;
    const std::string words = "state=" + folder.File("chip.state");
    Bytes page1(64), page2(64);
    for (std::uint8_t i = 0; i < 64; ++i) {
        page1[i] = i;
        page2[i] = static_cast<std::uint8_t>(0x80 + i);
    }
    {
        TRig rig =
            MakeRig(TLinkKind::Serial, TSimBoard::ForDeviceName("ATmega8", ParseSimFaults(words)));
        rig.Link->Start();
        ASSERT_EQ(rig.Link->Transact({'P'}, 1), Bytes{Ack});
        Bytes q{'Q', 2, 0, 64, 0, 1};
        q.insert(q.end(), page1.begin(), page1.end());
        q.insert(q.end(), {64, 0}); // the second record is cut after its page number's first byte
        rig.Link->Send(q);
        ASSERT_TRUE(rig.Board->InCommand());
    }
    {
        TRig rig =
            MakeRig(TLinkKind::Serial, TSimBoard::ForDeviceName("ATmega8", ParseSimFaults(words)));
        rig.Link->Start();
        ASSERT_TRUE(rig.Board->InCommand());
        EXPECT_EQ(rig.Board->CommandState().Command, 'Q');
        EXPECT_EQ(rig.Board->CommandState().Args, (Bytes{64, 0}));
        EXPECT_EQ(rig.Board->Chip().Flash()[64 + 5], 5) << "the first record was written";
        // The rest of the second record ends the command, still in programming mode.
        Bytes rest{2};
        rest.insert(rest.end(), page2.begin(), page2.end());
        EXPECT_EQ(rig.Link->Transact(rest, 1), Bytes{Ack});
        EXPECT_FALSE(rig.Board->InCommand());
        EXPECT_EQ(rig.Board->Chip().Flash()[2 * 64 + 5], 0x85);
    }
    // Ended between commands, the next board is between commands too.
    EXPECT_FALSE(TSimBoard::ForDeviceName("ATmega8", ParseSimFaults(words))->InCommand());
}

} // namespace zel::sim::test
