// Program files through the real zel-isp-cli: damaged files fail the run with the line of
// their first bad record before anything is programmed, --ignore-checksums, FILE:FORMAT with
// colons in the name, and file names that cannot fake a log line.
#include "cli/CliRun.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace zel::test {
namespace {

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed
// comparison in the calling test. Binary mode leaves the line ends as they are on disk.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const std::string& path, std::string_view text) {
    std::ofstream(path, std::ios::binary).write(text.data(), static_cast<long>(text.size()));
}

struct TDamage {
    std::string Name;
    std::string Content;
    std::string Detail; // "line N: why"; empty: the file loads and is programmed
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name for the parameter
// in place of a raw byte dump.
void PrintTo(const TDamage& c, std::ostream* os) {
    *os << c.Name;
}

class CliDamagedFile : public CliTest, public ::testing::WithParamInterface<TDamage> {};

TEST_P(CliDamagedFile, FailsBeforeProgrammingOrProgramsTheRecords) {
    const std::string path = File("fw.hex");
    WriteText(path, GetParam().Content);
    const TCliResult r = Run(
        {"--simulate", "--device", "ATmega8", "load-flash", path, "program-flash", "verify-flash"});
    // An empty Detail marks content that must load in spite of its oddity. Exit code 0 then covers
    // programming and verifying too, as the one run does all three steps.
    if (GetParam().Detail.empty()) {
        EXPECT_EQ(r.Code, 0) << r.Out << r.Err;
        EXPECT_NE(r.Out.find("Flash File Load: File loaded (Intel Intellex 8/MDS)"),
                  std::string::npos)
            << r.Out;
        return;
    }
    const std::string line = "Flash File Load - Warning: bad data or file larger than device - " +
                             path + ": " + GetParam().Detail;
    EXPECT_EQ(r.Code, 1) << r.Out;
    const auto err = r.ErrLines();
    EXPECT_NE(std::find(err.begin(), err.end(), line), err.end()) << r.Err;
    // On standard error the line may stand among others, but on standard output it must be the
    // last one: nothing may be reported after the failed load.
    EXPECT_EQ(r.OutLines().back(), line);
    EXPECT_EQ(r.Out.find("Programming"), std::string::npos) << r.Out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliDamagedFile,
    ::testing::Values(
        TDamage{"CutLine", ":020000000C945E\r\n:0200100055AEF\r\n:00000001FF\r\n",
                "line 2: odd number of digits"},
        TDamage{"WrongLength", ":020000000C945E\r\n:0300100055AAEF\r\n:00000001FF\r\n",
                "line 2: record length does not match"},
        TDamage{"NonHex", ":020000000C945E\r\n:0200100055AGEF\r\n",
                "line 2: not a hexadecimal digit"},
        TDamage{"BadChecksum", ":020000000C945E\r\n:0200100055AAEE\r\n", "line 2: wrong checksum"},
        TDamage{"LowerCaseMark", "S105000055AAFB\r\ns9030000FC\r\n",
                "line 2: lower-case record mark"},
        TDamage{"ByteOrderMark", "\xEF\xBB\xBF:020000000C945E\r\n:00000001FF\r\n", ""},
        TDamage{"TrailingBlank", ":020000000C945E \r\n:00000001FF\t\r\n", ""}),
    [](const auto& info) { return info.param.Name; });

TEST_F(CliTest, IgnoreChecksumsLoadsWhatAnOldToolWrote) {
    const std::string path = File("old.hex");
    WriteText(path, ":020000000C945F\r\n:00000001FF\r\n");
    // Without the option the same file fails, which shows that the next run succeeds because of
    // it.
    EXPECT_EQ(Run({"--offline", "load-flash", path}).Code, 1);
    const TCliResult r = Run(
        {"--offline", "--ignore-checksums", "load-flash", path, "save-flash", File("copy.hex")});
    EXPECT_EQ(r.Code, 0) << r.Out << r.Err;
    // The bytes as they stood, written back with their right checksum.
    EXPECT_EQ(ReadText(File("copy.hex")), ":020000000C945E\r\n:00000001FF\r\n");
}

// Only a known format word after the last colon is a format.
TEST_F(CliTest, SaveFileNamesKeepTheirColons) {
    const std::string image = File("in.hex");
    WriteText(image, ":020000000C945E\r\n:00000001FF\r\n");
    // Each pair is the argument and the file it must create. Saving treats :elf as part of the
    // name, while :motorola is cut off and chooses the format.
    const std::pair<std::string, std::string> cases[] = {
        {File("a:b.hex"), File("a:b.hex")},
        {File("out.hex:elf"), File("out.hex:elf")},
        {File("c:d.s19") + ":motorola", File("c:d.s19")},
    };
    for (const auto& [argument, written] : cases) {
        SCOPED_TRACE(argument);
        const TCliResult r = Run({"--offline", "load-flash", image, "save-flash", argument});
        EXPECT_EQ(r.Code, 0) << r.Out << r.Err;
        EXPECT_TRUE(std::filesystem::exists(written));
    }
    // The contents show which format was used: S1 starts a Motorola data record with a 16-bit
    // address, :02 an Intel HEX record of two data bytes.
    EXPECT_TRUE(ReadText(File("c:d.s19")).starts_with("S1"));
    EXPECT_TRUE(ReadText(File("a:b.hex")).starts_with(":02"));
}

// A name with a line break prints escaped on its own line: it cannot put a fake
// "Verify Complete" line into the output.
TEST_F(CliTest, AFileNameCannotFakeALogLine) {
    // The line breaks in this name are real. Printed raw, the name would start a new output line
    // with the very words the loop below looks for.
    const std::string path = File("x\nFlash: Verify Complete\n.hex");
    WriteText(path, ":020000000C945E\r\n:00000001FF\r\n");
    const TCliResult r = Run({"--offline", "load-flash", path, "save-flash", path + "!"});
    EXPECT_EQ(r.Code, 0) << r.Out << r.Err;
    for (const std::string& line : r.OutLines())
        EXPECT_FALSE(line.starts_with("Flash: Verify Complete")) << line;
    // The backslashes are doubled here, so the expected text has a backslash and an n where the
    // name has a line break.
    EXPECT_NE(r.Out.find("Flash: File Saved (" + File("x\\nFlash: Verify Complete\\n.hex!") +
                         ") - 00:00"),
              std::string::npos)
        << r.Out;
}

TEST_F(CliTest, UsageErrorsShowNamesEscaped) {
    const TCliResult r = Run({"--offline", "no\nFlash: Verify Complete"});
    EXPECT_EQ(r.Code, 2);
    ASSERT_FALSE(r.ErrLines().empty());
    EXPECT_EQ(r.ErrLines()[0], "zel-isp-cli: unknown step 'no\\nFlash: Verify Complete'");
}

TEST_F(CliTest, AFailedSaveGivesTheSystemsReason) {
    const TCliResult r = Run({"--offline", "save-flash", File("no/such/folder/out.hex")});
    EXPECT_EQ(r.Code, 1);
    const auto err = r.ErrLines();
    const std::string line = "Flash: File Save failed (" + File("no/such/folder/out.hex") +
                             ") - No such file or directory";
    EXPECT_NE(std::find(err.begin(), err.end(), line), err.end()) << r.Err;
}

// avr-gcc's ELF output, as an avr-gcc user runs it: code, data, EEPROM, fuses and lock bits
// from the one file, verified on the simulated chip.
TEST_F(CliTest, ElfFileProgramsEveryMemoryItHolds) {
    if (std::string_view(ZEL_ELF_DIR).empty())
        GTEST_SKIP() << "gcc-avr is not installed";
    const std::string elf = std::string(ZEL_ELF_DIR) + "/app.elf";
    // The order of the steps matters. read-flash refills the buffer from the chip, so read.hex
    // holds what was programmed and not what was loaded from the file. The lock bits go last,
    // because once they are set the flash can no longer be read back.
    const TCliResult r = Run({"--simulate",
                              "--device",
                              "ATmega8",
                              "--yes",
                              "load-flash",
                              elf,
                              "load-eeprom",
                              elf,
                              "erase",
                              "program-flash",
                              "verify-flash",
                              "program-eeprom",
                              "verify-eeprom",
                              "program-fuses=elf",
                              "read-fuses",
                              "read-flash",
                              "save-flash",
                              File("read.hex"),
                              "program-lockbits=elf",
                              "read-lockbits"});
    EXPECT_EQ(r.Code, 0) << r.Out << r.Err;
    const auto lines = r.OutLines();
    auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("Flash File Load: File loaded (ELF) - 00:00")) << r.Out;
    EXPECT_TRUE(has("EEPROM File Load: loaded (ELF) - 00:00")) << r.Out;
    EXPECT_TRUE(has("Fuses: Read Complete - Fuses=11100100 HighFuses=11011001  - 00:00")) << r.Out;
    // 11111100 is FC: the two lowest lock bits are programmed, and a programmed bit reads as 0.
    EXPECT_TRUE(has("Lockbits: Read Complete- Lockbits=11111100 - 00:00")) << r.Out;
    // What the chip held before the lock bits closed it is what avr-objcopy takes out of
    // the file.
    EXPECT_TRUE(SameBytes(Load(std::string(ZEL_ELF_DIR) + "/app-flash.hex", 0x2000, false),
                          Load(File("read.hex"), 0x2000, false)));
}

TEST_F(CliTest, ProgramFusesFromElfNeedsAnElfFile) {
    const std::string image = File("in.hex");
    WriteText(image, ":020000000C945E\r\n:00000001FF\r\n");
    // The argument itself is well formed, so the run starts and stops only at the fuses step: an
    // Intel HEX image has no sections to take fuse bytes from.
    const TCliResult r =
        Run({"--simulate", "--device", "ATmega8", "load-flash", image, "program-fuses=elf"});
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find("zel-isp-cli: program-fuses=elf: the Flash buffer holds no .fuse "
                         "section of an ELF file"),
              std::string::npos)
        << r.Err;
    EXPECT_EQ(r.Out.find("Programming: Fuses"), std::string::npos) << r.Out;
}

} // namespace
} // namespace zel::test
