// Projects in batch mode: a set-up saved by one run and restored whole by the next in a fresh
// configuration folder, the load-project step, and a program file changed since the save.
#include "cli/CliRun.h"

#include "settings/IniFile.h"

#include <algorithm>
#include <fstream>

namespace zel::test {
namespace {

using CliProject = CliTest;

const std::string Blink = ZEL_SOURCE_DIR "/examples/blink/blink.hex";

bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// The project's set-up as its file records it, with the program files' names.
std::vector<std::string> ProjectSetUp(const std::string& path) {
    TIniFile file(path);
    std::vector<std::string> values;
    for (const char* ident : {"HARDWARE", "DEVICE", "FLASHFILE", "EEPROMFILE", "FUSES", "HIGHFUSES",
                              "LOCKBITS", "SERIALNUMBER", "SERIALLOC", "SERIALMODE", "SERIALSIZE"})
        values.push_back(std::string(ident) + "=" + file.ReadString("CONFIG", ident, "<none>"));
    for (const char* ident : {"Located", "Location"})
        values.push_back(std::string(ident) + "=" +
                         file.ReadString("Calibration", ident, "<none>"));
    values.push_back("Version=" + file.ReadString("PROJECT", "Version", "<none>"));
    return values;
}

TEST_F(CliProject, SavedSetUpIsRestoredWholeInAFreshConfiguration) {
    const std::string eeprom = Write(Pattern(512, 7), 1, "data.eep");
    const std::string project = File("job.prj");
    const TCliResult saved = Run({"--simulate",
                                  "--device",
                                  "ATmega8",
                                  "--serial-mode",
                                  "eeprom",
                                  "--serial-size",
                                  "3",
                                  "--serial-location",
                                  "1F0",
                                  "serial=d:1193046",
                                  "load-flash",
                                  Blink,
                                  "load-eeprom",
                                  eeprom,
                                  "save-flash",
                                  File("flash1.hex"),
                                  "save-eeprom",
                                  File("eeprom1.hex"),
                                  "program-fuses=E1,D9",
                                  "--yes", // lock mode 3
                                  "program-lockbits=FC",
                                  "copy-calibration=flash,1FFF",
                                  "save-project",
                                  project});
    ASSERT_EQ(saved.Code, 0) << saved.Out << saved.Err;
    EXPECT_TRUE(HasLine(saved.OutLines(), "Saving Workspace"));
    EXPECT_TRUE(HasLine(saved.OutLines(), "Workspace Saved successfully"));
    const std::vector<std::string> expected = ProjectSetUp(project);
    ASSERT_EQ(expected[1], "DEVICE=ATmega8");
    ASSERT_EQ(expected[4], "FUSES=11100001");
    ASSERT_EQ(expected[6], "LOCKBITS=11111100");
    ASSERT_EQ(expected[7], "SERIALNUMBER=1193046");
    ASSERT_EQ(expected[12], "Location=8191");

    // Another machine: nothing of the first run's settings.
    std::filesystem::remove_all(folder_ / "config");
    const TCliResult loaded =
        Run({"PROJECT=" + project, "--simulate=chip=ATmega8", "save-flash", File("flash2.hex"),
             "save-eeprom", File("eeprom2.hex"), "save-project", File("again.prj")});
    ASSERT_EQ(loaded.Code, 0) << loaded.Out << loaded.Err;
    EXPECT_TRUE(HasLine(loaded.OutLines(), "Workspace loaded successfully"));
    EXPECT_EQ(ProjectSetUp(File("again.prj")), expected);
    // The buffers hold the files as loaded (the calibration byte is placed when programming).
    EXPECT_TRUE(
        SameBytes(Load(File("flash1.hex"), 8192, false), Load(File("flash2.hex"), 8192, false)));
    EXPECT_TRUE(
        SameBytes(Load(File("eeprom1.hex"), 512, false), Load(File("eeprom2.hex"), 512, false)));
}

TEST_F(CliProject, ChangedFlashFileFailsTheRunUnlessAccepted) {
    const std::string flash = File("app.hex");
    std::filesystem::copy_file(Blink, flash);
    const std::string project = File("job.prj");
    ASSERT_EQ(
        Run({"--offline", "--device", "ATmega8", "load-flash", flash, "save-project", project})
            .Code,
        0);
    const std::string line = "Flash file changed since the project was saved: " + flash;

    // Unchanged: the operator's job runs.
    const TCliResult same = Run({"PROJECT=" + project, "--simulate=chip=ATmega8", "erase",
                                 "program-flash", "verify-flash"});
    EXPECT_EQ(same.Code, 0) << same.Out << same.Err;
    EXPECT_FALSE(HasLine(same.OutLines(), "changed since"));

    std::ofstream(flash, std::ios::app) << ":00000001FF\n";
    const TCliResult refused =
        Run({"PROJECT=" + project, "--simulate=chip=ATmega8", "erase", "program-flash"});
    EXPECT_EQ(refused.Code, 1) << refused.Out << refused.Err;
    EXPECT_TRUE(HasLine(refused.OutLines(), line)) << refused.Out;
    EXPECT_FALSE(HasLine(refused.OutLines(), "Erase")) << refused.Out;

    const TCliResult step = Run({"--simulate=chip=ATmega8", "--device", "ATmega8", "load-project",
                                 project, "program-flash"});
    EXPECT_EQ(step.Code, 1) << step.Out << step.Err;
    EXPECT_NE(step.Err.find("steps skipped: program-flash"), std::string::npos) << step.Err;

    const TCliResult accepted =
        Run({"PROJECT=" + project, "--simulate=chip=ATmega8", "--accept-changed-files", "erase",
             "program-flash", "verify-flash"});
    EXPECT_EQ(accepted.Code, 0) << accepted.Out << accepted.Err;
    EXPECT_TRUE(HasLine(accepted.OutLines(), line));
}

TEST_F(CliProject, FailedSaveNamesTheFile) {
    const std::string blocked = File("missing-folder/job.prj");
    const TCliResult r = Run({"--offline", "--device", "ATmega8", "save-project", blocked});
    EXPECT_EQ(r.Code, 1) << r.Out << r.Err;
    EXPECT_TRUE(HasLine(r.OutLines(), blocked)) << r.Out;
    EXPECT_FALSE(HasLine(r.OutLines(), "Workspace Saved successfully"));
}

} // namespace
} // namespace zel::test
