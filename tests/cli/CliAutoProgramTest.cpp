// Production runs in batch mode: auto program once per board with --repeat, the serial
// number advancing per board, the production log's records, failed boards counted, and the
// self-test on the simulator.
#include "cli/CliRun.h"

#include <algorithm>
#include <fstream>

namespace zel::test {
namespace {

using CliAutoProgram = CliTest;

const std::string Blink = ZEL_SOURCE_DIR "/examples/blink/blink.hex";
const std::string Steps = "auto-program=verify-flash,serial,program-eeprom,program-flash,erase";

std::vector<std::string> Matching(const std::vector<std::string>& lines, const std::string& start) {
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.rfind(start, 0) == 0)
            found.push_back(line);
    return found;
}

TEST_F(CliAutoProgram, ThreeBoardsGetTheNextThreeSerialsAndThreeOkRecords) {
    const std::string log = File("line.csv");
    const TCliResult r = Run({"--simulate", "--device", "ATmega8", "--log", log, "--repeat", "3",
                              "--serial-mode", "eeprom", "load-flash", Blink, "serial=100", Steps},
                             "\n\n\n");
    ASSERT_EQ(r.Code, 0) << r.Out << r.Err;
    // The steps in their fixed order, whatever order they were named in.
    const std::vector<std::string> out = r.OutLines();
    const auto erase = std::find(out.begin(), out.end(), "Erase: Erasing Device");
    const auto verify = std::find(out.begin(), out.end(), "Flash: Verifying");
    EXPECT_LT(erase, verify);
    EXPECT_EQ(Matching(out, "Serial Number: 0"),
              (std::vector<std::string>{"Serial Number: 0101 stored in EEPROM at 000000 - 00:00",
                                        "Serial Number: 0102 stored in EEPROM at 000000 - 00:00",
                                        "Serial Number: 0103 stored in EEPROM at 000000 - 00:00"}));
    EXPECT_EQ(Matching(out, "Auto Program: Complete (").size(), 3u);
    EXPECT_EQ(out.back(), "3 devices: 3 ok, 0 failed");
    // Asked between boards, not after the last.
    EXPECT_EQ(Matching(r.ErrLines(), "Connect the next device and press Enter (q to quit)").size(),
              2u);

    const std::vector<std::string> records = FileLines(log);
    ASSERT_EQ(records.size(), 4u) << r.Out;
    EXPECT_EQ(records[0], "time,device,signature,serial,calibration,fuses,lockbits,flash_crc32,"
                          "eeprom_crc32,result,seconds");
    for (std::size_t i = 1; i < records.size(); ++i) {
        const std::vector<std::string> f = CsvFields(records[i]);
        ASSERT_EQ(f.size(), 11u) << records[i];
        EXPECT_EQ(f[0].size(), 25u) << f[0];
        EXPECT_EQ(f[1], "ATmega8");
        EXPECT_EQ(f[2], "1E9307");
        EXPECT_EQ(f[3], "010" + std::to_string(i));
        EXPECT_EQ(f[7].size(), 8u);
        EXPECT_EQ(f[9], "ok");
    }
    // The same Flash image each time, a new serial in the EEPROM each time.
    EXPECT_EQ(CsvFields(records[1])[7], CsvFields(records[3])[7]);
    EXPECT_NE(CsvFields(records[1])[8], CsvFields(records[2])[8]);
}

TEST_F(CliAutoProgram, FailedBoardsAreLoggedCountedAndTheLoopGoesOn) {
    const std::string log = File("line.csv");
    const TCliResult r =
        Run({"--simulate=verify-fail", "--device", "ATmega8", "--log", log, "--repeat", "3",
             "--serial-mode", "eeprom", "load-flash", Blink, "serial=100", Steps},
            "\n\n\n");
    EXPECT_EQ(r.Code, 1) << r.Out << r.Err;
    EXPECT_EQ(r.OutLines().back(), "3 devices: 0 ok, 3 failed");
    const std::vector<std::string> records = FileLines(log);
    ASSERT_EQ(records.size(), 4u);
    for (std::size_t i = 1; i < records.size(); ++i) {
        const std::vector<std::string> f = CsvFields(records[i]);
        ASSERT_EQ(f.size(), 11u) << records[i];
        // Each failed board keeps the number it took: none is given twice.
        EXPECT_EQ(f[3], "010" + std::to_string(i));
        EXPECT_EQ(f[9], "Program Flash Memory: Your target device failed verification");
    }

    // q ends the loop early; the log is appended to, never rewritten.
    const TCliResult q = Run({"--simulate", "--device", "ATmega8", "--log", log, "--repeat", "0",
                              "load-flash", Blink, "auto-program=erase,program-flash"},
                             "\nq\n");
    EXPECT_EQ(q.Code, 0) << q.Out << q.Err;
    EXPECT_EQ(q.OutLines().back(), "2 devices: 2 ok, 0 failed");
    EXPECT_EQ(FileLines(log).size(), 6u);
}

TEST_F(CliAutoProgram, StepsAreCheckedAndStoredOptionsAreNeeded) {
    const TCliResult bad = Run({"--simulate", "--device", "ATmega8", "auto-program=erase,burn"});
    EXPECT_EQ(bad.Code, 2);
    EXPECT_NE(bad.Err.find("'burn' in auto-program=erase,burn is no auto-program step"),
              std::string::npos)
        << bad.Err;
    EXPECT_EQ(Run({"--simulate", "--device", "ATmega8", "--repeat", "x", "erase"}).Code, 2);
    const TCliResult none = Run({"--simulate", "--device", "ATmega8", "auto-program"});
    EXPECT_EQ(none.Code, 1);
    EXPECT_NE(none.Err.find("no steps are stored in Auto Program Options"), std::string::npos)
        << none.Err;
}

TEST_F(CliAutoProgram, SelfTestRunsToItsLastLineAndCountsAStuckCell) {
    const TCliResult r = Run({"--simulate", "--device", "ATmega8", "self-test"});
    ASSERT_EQ(r.Code, 0) << r.Out << r.Err;
    EXPECT_EQ(r.OutLines().back(), "Prep7: Complete - 0 tries failed - 00:00");
    const TCliResult stuck = Run({"--simulate=stuck=10", "--device", "ATmega8", "self-test"});
    ASSERT_EQ(stuck.Code, 0) << stuck.Out << stuck.Err;
    const std::vector<std::string> prep3 =
        Matching(stuck.OutLines(), "Prep3: Complete - 10 patterns failed, total of 10 bytes");
    EXPECT_EQ(prep3.size(), 1u) << stuck.Out;
    EXPECT_EQ(Matching(stuck.OutLines(), "Prep7: Complete").size(), 1u);
}

} // namespace
} // namespace zel::test
