// Command lines that cannot be run: exit code 2, one line saying why, then the usage;
// nothing runs and nothing is printed to standard output.
#include "cli/CliRun.h"

#include <filesystem>

namespace zel::test {
namespace {

struct TUsageCase {
    std::vector<std::string> Args;
    std::string Message; // the first line of standard error
};

void PrintTo(const TUsageCase& c, std::ostream* os) {
    for (const auto& a : c.Args)
        *os << a << ' ';
}

class CliUsage : public CliTest, public ::testing::WithParamInterface<TUsageCase> {};

TEST_P(CliUsage, EndsWithCodeTwoAndTheUsage) {
    const TCliResult r = Run(GetParam().Args);
    EXPECT_EQ(r.Code, 2);
    EXPECT_EQ(r.Out, "");
    const auto lines = r.ErrLines();
    ASSERT_GE(lines.size(), 2u) << r.Err;
    EXPECT_EQ(lines[0], "zel-isp-cli: " + GetParam().Message);
    EXPECT_EQ(lines[1], "Usage: zel-isp-cli [PROJECT=FILE] [OPTIONS] STEP...");
    // Nothing ran, so nothing was stored either.
    EXPECT_FALSE(std::filesystem::exists(ConfigFile()));
}

INSTANTIATE_TEST_SUITE_P(
    Errors, CliUsage,
    ::testing::Values(
        TUsageCase{{"--offline", "flash-it"}, "unknown step 'flash-it'"},
        TUsageCase{{"--simulate", "erase", "--fast"}, "unknown option '--fast'"},
        TUsageCase{{"--offline", "load-flash"}, "step load-flash needs a file name"},
        TUsageCase{{"--offline", "save-eeprom"}, "step save-eeprom needs a file name"},
        TUsageCase{{"--device"}, "option --device needs a value"},
        TUsageCase{{"--hardware=", "erase"}, "option --hardware needs a value"},
        TUsageCase{{"--port", "0", "erase"},
                   "--port needs a port number from 1 or a device path, not '0'"},
        TUsageCase{{"--port", "two", "erase"},
                   "--port needs a port number from 1 or a device path, not 'two'"},
        TUsageCase{{"--offline", "save-flash", ":binary"},
                   "save-flash needs a file name before ':binary'"},
        TUsageCase{{"--offline", "program-fuses=E1,XY"},
                   "'XY' in program-fuses=E1,XY is no hex byte (E1) or 8-bit text (11100001)"},
        TUsageCase{{"--offline", "program-fuses=E1,D9,FF,FF"},
                   "program-fuses=E1,D9,FF,FF takes at most 3 values"},
        TUsageCase{{"--offline", "program-fuses=low:E1,lo:D9"},
                   "'lo:D9' in program-fuses=low:E1,lo:D9 is no named byte (low:HH, high:HH or "
                   "ext:HH)"},
        TUsageCase{{"--offline", "program-fuses=low:E1,E2"},
                   "'E2' in program-fuses=low:E1,E2 is no named byte (low:HH, high:HH or ext:HH)"},
        TUsageCase{{"--offline", "program-fuses=ext:FE,EXT:FD"},
                   "program-fuses=ext:FE,EXT:FD names the ext byte twice"},
        TUsageCase{{"--offline", "program-fuses=high:GG"},
                   "'GG' in program-fuses=high:GG is no hex byte (E1) or 8-bit text (11100001)"},
        TUsageCase{{"--offline", "program-lockbits=FC,FC"},
                   "program-lockbits=FC,FC takes at most 1 value"},
        TUsageCase{{"--offline", "erase=1"}, "step erase takes no '=' value"},
        TUsageCase{{"--simulate=no-target,flood", "erase"},
                   "--simulate: simulator option \"flood\": unknown name"},
        TUsageCase{{"--device", "ATmega9", "erase"},
                   "unknown device 'ATmega9' for AVR ZEL ISP (LPT) (see --list-devices)"},
        TUsageCase{{"--device", "m9", "erase"},
                   "unknown device 'm9' for AVR ZEL ISP (LPT) (see --list-devices)"},
        TUsageCase{{"--hardware", "USB", "erase"}, "unknown hardware 'USB'"},
        TUsageCase{{"PROJECT=", "erase"}, "PROJECT= needs a file name"}));

TEST_F(CliTest, HelpListsEveryOptionStepFormatAndSimulatorWord) {
    const TCliResult r = Run({"--help"});
    EXPECT_EQ(r.Code, 0);
    for (auto word : {"PROJECT=FILE",
                      "--hardware NAME",
                      "--device NAME",
                      "--port N",
                      "--simulate[=LIST]",
                      "--offline",
                      "--yes",
                      "--force, -F",
                      "--list-devices",
                      "--list-ports",
                      "--version",
                      "--help",
                      "load-flash FILE",
                      "load-eeprom FILE",
                      "reload-flash",
                      "reload-eeprom",
                      "save-flash FILE[:FORMAT]",
                      "save-eeprom FILE[:FORMAT]",
                      "clear-flash",
                      "clear-eeprom",
                      "erase",
                      "program-flash",
                      "read-flash",
                      "verify-flash",
                      "program-eeprom",
                      "read-eeprom",
                      "verify-eeprom",
                      "read-fuses",
                      "program-fuses[=LOW[,HIGH[,EXT]]]",
                      "read-lockbits",
                      "program-lockbits[=BYTE]",
                      "run",
                      "reset",
                      "info",
                      "intel",
                      "motorola",
                      "ext-tektronix",
                      "tektronix",
                      "generic16",
                      "generic8",
                      "binary",
                      "pty",
                      "realtime",
                      "chip=NAME",
                      "no-board",
                      "wrong-id",
                      "id=edition|base|generic",
                      "firmware=HHHH",
                      "no-target",
                      "bad-checksum",
                      "verify-fail",
                      "garble=N",
                      "bad-echo",
                      "stall=N",
                      "stuck=ADDR",
                      "no-erase"})
        EXPECT_NE(r.Out.find(std::string("  ") + word), std::string::npos) << word;
}

} // namespace
} // namespace zel::test
