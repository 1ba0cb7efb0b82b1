// The real zel-isp-cli on the serial entry, through a pseudo-terminal, to the programmer
// firmware running on zel-isp-avrsim's simulated ATmega328P and its target chip.
#include "cli/CliRun.h"

#include "devices/DeviceObj.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

extern char** environ;

namespace zel::test {
namespace {

constexpr const char* ComHardware = "AVR ZEL ISP (COM)";

bool HasLine(const TCliResult& r, std::string_view start) {
    const auto lines = r.OutLines();
    return std::any_of(lines.begin(), lines.end(),
                       [start](const std::string& l) { return l.starts_with(start); });
}

class FirmwareCli : public CliTest {
protected:
    ~FirmwareCli() override { StopBench(); }

    // Starts zel-isp-avrsim with `chip` and pins COM1 to its pseudo-terminal.
    void StartBench(const std::string& chip, const std::vector<std::string>& words = {}) {
        int in[2], out[2];
        ASSERT_EQ(::pipe(in), 0);
        ASSERT_EQ(::pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> args{ZEL_AVRSIM, "--chip", chip};
        args.insert(args.end(), words.begin(), words.end());
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&bench_, ZEL_AVRSIM, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        benchIn_ = in[1];
        ASSERT_EQ(rc, 0) << "cannot start " << ZEL_AVRSIM;
        std::string path;
        char c = 0;
        while (::read(out[0], &c, 1) == 1 && c != '\n')
            path += c;
        ::close(out[0]);
        ASSERT_TRUE(path.starts_with("/dev/")) << "zel-isp-avrsim printed \"" << path << "\"";
        std::filesystem::create_directories(folder_ / "config/zel-isp");
        std::ofstream reg(ConfigFile());
        reg << "Windows Registry Editor Version 5.00\r\n\r\n"
            << "[HKEY_CURRENT_USER\\Software\\quindo\\QUORIX\\GLOBAL\\COMPORTS]\r\n"
            << "\"COM1\"=\"" << path << "\"\r\n";
    }

    void StopBench() {
        if (benchIn_ >= 0)
            ::close(benchIn_); // end of its standard input ends it
        benchIn_ = -1;
        if (bench_ > 0) {
            int status = 0;
            ::waitpid(bench_, &status, 0);
            bench_ = 0;
        }
    }

    TCliResult RunOn(const std::string& device, const std::vector<std::string>& steps) {
        std::vector<std::string> args{"--hardware", ComHardware, "--port", "1", "--device", device};
        args.insert(args.end(), steps.begin(), steps.end());
        return Run(args);
    }

    pid_t bench_ = 0;
    int benchIn_ = -1;
};

struct TCycleCase {
    const char* Device;
    // The Flash image: CliTest::Pattern over the whole part, or only this window of it.
    std::uint32_t From = 0, To = 0;
    // Read the Flash back into a cleared buffer after the verify. Each whole-Flash pass
    // costs a request per 16 bytes; on 256 KiB the verify alone proves the reads.
    bool ReadFlashBack = true;
};

void PrintTo(const TCycleCase& c, std::ostream* os) {
    *os << c.Device;
}

class FirmwareCycle : public FirmwareCli, public ::testing::WithParamInterface<TCycleCase> {};

// Connect and identify, erase, program, verify, read back Flash and EEPROM, through the
// firmware: byte-wise Flash, paged Flash, and Flash above 128 KiB.
TEST_P(FirmwareCycle, ProgramsVerifiesAndReadsBack) {
    const TCycleCase& c = GetParam();
    const TDevice* device = DeviceCatalogue().FindDevice(c.Device, 4);
    ASSERT_NE(device, nullptr);
    const std::uint32_t flashSize = static_cast<std::uint32_t>(device->FlashSize);
    THexList flash = Pattern(flashSize, 21);
    if (c.To != 0) {
        THexList window;
        window.SetSize(flashSize);
        for (std::uint32_t a = c.From; a < c.To; ++a)
            window.SetValue(a, static_cast<std::uint8_t>(a * 7 + (a >> 9)));
        flash = window;
    }
    // A small EEPROM image keeps the write times short: two blocks' worth in a corner.
    THexList eeprom;
    eeprom.SetSize(static_cast<std::uint32_t>(device->EepromSize));
    for (std::uint32_t a = 8; a < 40; ++a)
        eeprom.SetValue(a, static_cast<std::uint8_t>(0xA5 ^ a));
    const std::string flashIn = Write(flash, ftIntelHex32, "in.hex");
    const std::string eepromIn = Write(eeprom, ftIntelHex32, "in.eep");
    const std::string flashOut = File("back.hex"), eepromOut = File("back.eep");

    std::vector<std::string> steps{
        "load-flash",    flashIn,        "load-eeprom",    eepromIn,        "erase",
        "program-flash", "verify-flash", "program-eeprom", "verify-eeprom", "clear-eeprom",
        "read-eeprom",   "save-eeprom",  eepromOut};
    if (c.ReadFlashBack)
        steps.insert(steps.end(), {"clear-flash", "read-flash", "save-flash", flashOut});

    StartBench(c.Device);
    const TCliResult r = RunOn(device->Name, steps);
    ASSERT_EQ(r.Code, 0) << r.Out << r.Err;
    EXPECT_TRUE(HasLine(r, "ISP Initialized; Detected Device: " + device->Name +
                               " with Signature: " + device->Signatures.front() + " - "))
        << r.Out;
    for (auto line :
         {"Erase: Complete - ", "Flash: Programming Complete - ", "Flash: Verify Complete - ",
          "EEPROM: Programming Complete - ", "EEPROM: Verify Complete - "})
        EXPECT_TRUE(HasLine(r, line)) << line << "\n" << r.Out;
    if (c.ReadFlashBack) {
        EXPECT_TRUE(SameBytes(flash, Load(flashOut, flashSize, false)));
    }
    EXPECT_TRUE(SameBytes(eeprom, Load(eepromOut, eeprom.Size(), false)));
}

INSTANTIATE_TEST_SUITE_P(Parts, FirmwareCycle,
                         ::testing::Values(TCycleCase{"AT90S8515"}, TCycleCase{"ATmega8"},
                                           // 2 KiB on each side of the 128 KiB boundary
                                           TCycleCase{"ATmega2560", 0x20000 - 0x800,
                                                      0x20000 + 0x800, false}),
                         [](const auto& info) { return std::string(info.param.Device); });

TEST_F(FirmwareCli, WritesAndReadsFusesAndLockBits) {
    StartBench("ATmega8");
    const TCliResult r = RunOn("ATmega8", {"program-fuses=E4,D9", "read-fuses", "--yes",
                                           "program-lockbits=FC", "read-lockbits"});
    ASSERT_EQ(r.Code, 0) << r.Out << r.Err;
    EXPECT_TRUE(HasLine(r, "Fuses: Read Complete - Fuses=11100100 HighFuses=11011001")) << r.Out;
    EXPECT_TRUE(HasLine(r, "Lockbits: Read Complete- Lockbits=11111100")) << r.Out;
}

TEST_F(FirmwareCli, ATargetThatDoesNotAnswerFailsTheConnection) {
    StartBench("ATmega8", {"no-target"});
    const TCliResult r = RunOn("ATmega8", {"read-fuses"});
    EXPECT_EQ(r.Code, 1) << r.Out << r.Err;
    EXPECT_TRUE(HasLine(r, "Your target device is not responding, check power, connections & "
                           "clock settings"))
        << r.Out;
    EXPECT_FALSE(HasLine(r, "Fuses: Read Complete")) << r.Out;
}

} // namespace
} // namespace zel::test
