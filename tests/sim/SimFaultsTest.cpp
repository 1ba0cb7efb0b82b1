// Each fault gives what it promises, seen from a minimal host.
#include "SimTestLinks.h"

#include "base/Clock.h"
#include "programmer/ProgrammerIds.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace zel::sim::test {

namespace {

constexpr std::uint8_t Ack = 0x0D;

TRig Rig(TLinkKind kind, const std::string& faults, const std::string& chip = "ATmega8") {
    TRig rig = MakeRig(kind, TSimBoard::ForDeviceName(chip, ParseSimFaults(faults)));
    return rig;
}

Bytes PageRecord(std::uint16_t page, std::uint8_t value) {
    Bytes record{64, static_cast<std::uint8_t>(page >> 8), static_cast<std::uint8_t>(page)};
    record.insert(record.end(), 64, value);
    return record;
}

Bytes OnePageWrite(std::uint16_t page, std::uint8_t value) {
    Bytes q{'Q', 1, 0};
    const Bytes record = PageRecord(page, value);
    q.insert(q.end(), record.begin(), record.end());
    return q;
}

} // namespace

TEST(SimFaultParser, ReadsEveryNameAndValue) {
    const TSimFaults f = ParseSimFaults(
        " no-board, wrong-id,firmware=0365,no-target,bad-checksum,verify-fail,garble=12,"
        "bad-echo,stall=40,stuck=1A0,stuck=0x20,no-erase,chip=ATmega16,id=generic,realtime");
    EXPECT_TRUE(f.NoBoard && f.WrongId && f.NoTarget && f.BadChecksum && f.VerifyFail &&
                f.BadEcho && f.NoErase && f.RealTime);
    EXPECT_EQ(f.Firmware, 0x0365);
    EXPECT_EQ(f.GarbleByte, 12u);
    EXPECT_EQ(f.StallAfter, 40u);
    EXPECT_EQ(f.StuckCells, (std::vector<std::uint32_t>{0x1A0, 0x20}));
    EXPECT_EQ(f.Chip, "ATmega16");
    EXPECT_EQ(f.Identity, TSimIdentity::Generic);

    const TSimFaults none = ParseSimFaults("");
    EXPECT_FALSE(none.NoBoard || none.Firmware || none.StallAfter || none.GarbleByte != 0);
}

TEST(SimFaultParser, RefusesUnknownNamesAndBadValues) {
    for (const char* bad :
         {"no-bored", "garble", "garble=0", "garble=x", "firmware=12345", "firmware=GG", "stall=-1",
          "no-target=1", "id=other", "chip=", "stuck=0x"}) {
        EXPECT_THROW(ParseSimFaults(bad), std::invalid_argument) << bad;
    }
}

TEST(SimFaults, NoBoardAnswersNothingOnAnyLink) {
    TRig parallel = Rig(TLinkKind::Parallel, "no-board");
    EXPECT_THROW(parallel.Link->Start(), TLinkTimeout);
    EXPECT_TRUE(parallel.Parallel->GetPin(10)); // open inputs float high
    EXPECT_TRUE(parallel.Parallel->GetPin(11));
    for (TLinkKind kind : {TLinkKind::Serial, TLinkKind::Pty}) {
        TRig rig = Rig(kind, "no-board");
        rig.Link->Start();
        EXPECT_THROW(rig.Link->Transact({'S'}, 1), TLinkTimeout) << LinkName(kind);
        EXPECT_TRUE(rig.Board->Log().Received.empty());
    }
}

TEST(SimFaults, IdentityAndFirmwareFaults) {
    struct Case {
        const char* faults;
        std::string_view id;
        Bytes version;
    } cases[] = {
        {"", EditionIdentification, {0x03, 0x64, Ack}},
        {"wrong-id", "OTHER ISP", {0x03, 0x64, Ack}},
        {"id=base", BaseProductIdentification, {0x03, 0x64, Ack}},
        {"id=generic", GenericIdentification, {0x03, 0x64, Ack}},
        {"firmware=0365", EditionIdentification, {0x03, 0x65, Ack}},
        {"firmware=363", EditionIdentification, {0x03, 0x63, Ack}},
    };
    for (const Case& c : cases) {
        TRig parallel = Rig(TLinkKind::Parallel, c.faults);
        EXPECT_EQ(parallel.Link->Start(), Text(std::string(c.id))) << c.faults;
        EXPECT_EQ(parallel.Link->Transact({'V'}, 3), c.version) << c.faults;
        TRig serial = Rig(TLinkKind::Serial, c.faults);
        serial.Link->Start();
        Bytes id = Text(std::string(c.id));
        id.push_back(Ack);
        EXPECT_EQ(serial.Link->Transact({'S'}, 10), id) << c.faults;
    }
}

TEST(SimFaults, ReplyCodeFaults) {
    {
        TRig rig = Rig(TLinkKind::Serial, "no-target");
        rig.Link->Start();
        EXPECT_EQ(rig.Link->Transact({'P'}, 2), (Bytes{'?', 'C'}));
        EXPECT_EQ(rig.Link->Transact({'T', 9, 9, 9, 9}, 1), Bytes{Ack}); // the board itself works
        EXPECT_EQ(rig.Link->Transact({'f', 0x50, 0x00, 0xFF}, 3), (Bytes{0xFF, '?', 'C'}));
    }
    struct Case {
        const char* faults;
        Bytes reply;
        std::uint8_t flashAfter;
    } cases[] = {
        {"bad-checksum", {'?', '$'}, 0xFF},
        {"verify-fail", {'?', 'V'}, 0x42},
    };
    for (const Case& c : cases) {
        TRig rig = Rig(TLinkKind::Parallel, c.faults);
        rig.Link->Start();
        ASSERT_EQ(rig.Link->Transact({'P'}, 1), Bytes{Ack});
        EXPECT_EQ(rig.Link->Transact(OnePageWrite(2, 0x42), 2), c.reply) << c.faults;
        EXPECT_EQ(rig.Board->Chip().Flash()[128], c.flashAfter) << c.faults;
        EXPECT_FALSE(rig.Board->InProgMode()) << "an error reply ends programming mode";
        // EEPROM writes fail the same way.
        ASSERT_EQ(rig.Link->Transact({'P'}, 1), Bytes{Ack});
        EXPECT_EQ(rig.Link->Transact({'G', 0, 1, 0, 0, 4, 1, 2, 3, 4}, 2), c.reply) << c.faults;
    }
}

TEST(SimFaults, GarbleInvertsTheNthByteSent) {
    TRig rig = Rig(TLinkKind::Serial, "garble=3");
    rig.Link->Start();
    Bytes id = Text(std::string(EditionIdentification));
    id.push_back(Ack);
    id[2] = static_cast<std::uint8_t>(~id[2]);
    EXPECT_EQ(rig.Link->Transact({'S'}, 10), id);
    EXPECT_EQ(rig.Link->Transact({'V'}, 3), (Bytes{0x03, 0x64, Ack})); // only that one byte

    TRig parallel = Rig(TLinkKind::Parallel, "garble=10");
    parallel.Link->Start(); // 9 identification bytes
    EXPECT_EQ(parallel.Link->Transact({'V'}, 3), (Bytes{0xFC, 0x64, Ack}));
}

// The serial side takes the board's answers in one go; that gives the bytes, the count and
// the silence that taking them one by one gives, with and without a trace.
TEST(SimFaults, AnswersTakenInOneGoMatchOneByOne) {
    for (const char* faults : {"", "garble=1", "garble=9", "garble=10", "garble=12", "stall=5",
                               "stall=9", "stall=12", "garble=7,stall=11", "garble=11,stall=11"}) {
        for (bool trace : {false, true}) {
            auto oneByOne = TSimBoard::ForDeviceName("ATmega8", ParseSimFaults(faults));
            auto inOneGo = TSimBoard::ForDeviceName("ATmega8", ParseSimFaults(faults));
            if (trace) {
                oneByOne->KeepLog();
                inOneGo->KeepLog();
            }
            Bytes want, got;
            for (std::uint8_t command : {'S', 'V', 'v', 'S'}) { // 10, 3, 3 and 10 bytes
                oneByOne->Receive(command);
                inOneGo->Receive(command);
                while (oneByOne->HasOutput())
                    want.push_back(oneByOne->TakeOutput());
                inOneGo->TakeOutput(got);
                EXPECT_EQ(got, want) << faults << " after " << command;
                EXPECT_EQ(inOneGo->SentCount(), oneByOne->SentCount()) << faults;
                EXPECT_FALSE(inOneGo->HasOutput()) << faults;
            }
            EXPECT_EQ(inOneGo->Log().Sent, oneByOne->Log().Sent) << faults;
        }
    }
    // Not all alike: the garbled byte is inverted, the stalled board stops.
    auto garbled = TSimBoard::ForDeviceName("ATmega8", ParseSimFaults("garble=2"));
    auto stalled = TSimBoard::ForDeviceName("ATmega8", ParseSimFaults("stall=4"));
    Bytes g, st;
    garbled->Receive('V');
    garbled->TakeOutput(g);
    stalled->Receive('S');
    stalled->TakeOutput(st);
    EXPECT_EQ(g, (Bytes{0x03, static_cast<std::uint8_t>(~0x64), Ack}));
    EXPECT_EQ(st.size(), 4u);
}

TEST(SimFaults, BadEchoBreaksTheReceiveEcho) {
    TVirtualClock clock;
    TSimBoard board(TSimChipParams{}, ParseSimFaults("bad-echo"));
    board.KeepLog();
    TSimParallelPort port(clock, board);
    TPinHost host(port);
    host.Start();
    const std::uint8_t echo = host.SendByte('V');
    EXPECT_NE(echo, 0x2A);
    EXPECT_EQ(board.Log().Letters(), "V"); // the byte itself arrived

    TSimBoard good(TSimChipParams{});
    TSimParallelPort goodPort(clock, good);
    TPinHost goodHost(goodPort);
    goodHost.Start();
    EXPECT_EQ(goodHost.SendByte('V'), 0x2A);
}

TEST(SimFaults, StallSilencesTheBoardAfterNBytes) {
    TRig serial = Rig(TLinkKind::Serial, "stall=5");
    serial.Link->Start();
    serial.Link->Send({'S'});
    EXPECT_EQ(serial.Serial->InputCount(), 5u);
    EXPECT_THROW(serial.Link->Receive(6), TLinkTimeout);

    TRig parallel = Rig(TLinkKind::Parallel, "stall=11");
    parallel.Link->Start();
    parallel.Link->Send({'V'});
    EXPECT_EQ(parallel.Link->Receive(2), (Bytes{0x03, 0x64}));
    EXPECT_FALSE(parallel.Parallel->GetPin(10)); // ready never comes back
    EXPECT_THROW(parallel.Link->Receive(1), TLinkTimeout);
    EXPECT_THROW(parallel.Link->Send({'V'}), TLinkTimeout);
}

TEST(SimFaults, StuckCellAndNoErase) {
    TRig rig = Rig(TLinkKind::Serial, "stuck=85");
    rig.Link->Start();
    ASSERT_EQ(rig.Link->Transact({'P'}, 1), Bytes{Ack});
    ASSERT_EQ(rig.Link->Transact(OnePageWrite(2, 0x00), 1), Bytes{Ack});
    auto flash = rig.Board->Chip().Flash();
    EXPECT_EQ(flash[0x84], 0x00);
    EXPECT_EQ(flash[0x85], 0xFF);
    EXPECT_EQ(flash[0x86], 0x00);

    TRig noErase = Rig(TLinkKind::Serial, "no-erase");
    noErase.Link->Start();
    ASSERT_EQ(noErase.Link->Transact({'P'}, 1), Bytes{Ack});
    ASSERT_EQ(noErase.Link->Transact(OnePageWrite(0, 0x12), 1), Bytes{Ack});
    EXPECT_EQ(noErase.Link->Transact({'E'}, 1), Bytes{Ack});
    EXPECT_EQ(noErase.Board->Chip().Flash()[0], 0x12);
}

TEST(SimFaults, ChipNamesAnotherCatalogueDevice) {
    TRig rig = Rig(TLinkKind::Serial, "chip=ATmega16");
    rig.Link->Start();
    ASSERT_EQ(rig.Link->Transact({'P'}, 1), Bytes{Ack});
    EXPECT_EQ(rig.Link->Transact({'s'}, 4), (Bytes{0x1E, 0x94, 0x03, Ack}));
    EXPECT_EQ(rig.Board->Chip().Params().FlashSize, 16384u);
    EXPECT_THROW(TSimBoard::ForDeviceName("ATmega8", ParseSimFaults("chip=ATmega9")),
                 std::invalid_argument);
}

TEST(SimFaults, RealTimeModelKeepsReadyLowWhileThePageIsWritten) {
    TRig rig = Rig(TLinkKind::Parallel, "realtime");
    TVirtualClock& clock = *rig.Clock;
    rig.Link->Start();
    ASSERT_EQ(rig.Link->Transact({'P'}, 1), Bytes{Ack});
    ASSERT_EQ(rig.Link->Transact({'T', 20, 20, 9, 9}, 1), Bytes{Ack});
    auto& host = static_cast<TPinHost&>(*rig.Link);
    const Bytes q = OnePageWrite(1, 0x33);
    for (std::size_t i = 0; i + 1 < q.size(); ++i)
        host.SendByte(q[i]);
    const std::int64_t before = clock.NowUs;
    host.SendByte(q.back()); // returns once ready is high again, after the page is written
    EXPECT_GE(clock.NowUs - before, 20'000); // the 'T' Flash delay, on the virtual clock
    EXPECT_TRUE(rig.Parallel->GetPin(10));
    EXPECT_EQ(host.ReceiveByte(), Ack);
}

TEST(SimFaults, RealTimeModelChargesTheSerialWire) {
    TRig rig = Rig(TLinkKind::Serial, "realtime");
    TVirtualClock& clock = *rig.Clock;
    rig.Link->Start();
    const std::int64_t start = clock.NowUs;
    rig.Serial->Write(Bytes{'S'});
    EXPECT_EQ(rig.Serial->OutputCount(), 1u);
    EXPECT_EQ(rig.Serial->InputCount(), 0u);
    Bytes answer(10);
    EXPECT_EQ(rig.Serial->Read(answer, 100), 10u);
    // One byte out, ten back, 86.8 us each.
    EXPECT_GE(clock.NowUs - start, 11 * 86);
    EXPECT_EQ(answer.back(), Ack);
}

} // namespace zel::sim::test

// The README lists the simulator's words for users; it must name each word of the table in
// the form the parser takes, and no word the table lacks.
TEST(SimFaultParser, ReadmeListsTheTablesWords) {
    std::ifstream in(ZEL_SOURCE_DIR "/README.md");
    const std::string readme{std::istreambuf_iterator<char>(in), {}};
    const auto from = readme.find("Simulator words for");
    ASSERT_NE(from, std::string::npos);
    const std::string listing = readme.substr(from, readme.find("`zel-isp-sim", from) - from);
    std::set<std::string> listed;
    for (std::size_t at = listing.find('`'); at != std::string::npos;) {
        const auto end = listing.find('`', at + 1);
        listed.insert(listing.substr(at + 1, end - at - 1));
        at = listing.find('`', end + 1);
    }
    listed.erase("--simulate=LIST");
    listed.erase("pty"); // the session's own word
    std::set<std::string> table;
    for (const zel::sim::TSimWord& word : zel::sim::SimWords())
        table.insert(std::string(word.Name) +
                     (word.Value.empty() ? "" : "=" + std::string(word.Value)));
    EXPECT_EQ(listed, table);
}
