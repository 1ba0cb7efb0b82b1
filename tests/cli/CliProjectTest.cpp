// Projects in batch mode: a set-up saved by one run and restored whole by the next in a fresh
// configuration folder, the operator's production run from a project, the load-project step,
// and a program file changed since the save.
#include "cli/CliRun.h"

#include "base/WholeFile.h"
#include "settings/IniFile.h"

#include <algorithm>
#include <fstream>

namespace zel::test {
namespace {

using CliProject = CliTest;

// Adjacent literals join at compile time into one path in the source tree. The runs load this file
// in place; the test that has to change it works on a copy.
const std::string Blink = ZEL_SOURCE_DIR "/examples/blink/blink.hex";

// The text may stand anywhere in a line, so a message matches with whatever prefix or file name
// surrounds it. Count further down asks for the start of the line instead.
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
    // Both buffers are saved to files in this same run, which gives the reference for the restored
    // buffers later. save-project comes last, after the steps that set the values it has to
    // record.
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
    // Since a key absent from both projects would compare equal, some values are pinned first: E1
    // is 11100001, FC is 11111100, and the calibration address 1FFF is 8191 in decimal. The serial
    // number was given in decimal with d: and is stored that way.
    ASSERT_EQ(expected[1], "DEVICE=ATmega8");
    ASSERT_EQ(expected[4], "FUSES=11100001");
    ASSERT_EQ(expected[6], "LOCKBITS=11111100");
    ASSERT_EQ(expected[7], "SERIALNUMBER=1193046");
    ASSERT_EQ(expected[12], "Location=8191");

    // Another machine: nothing of the first run's settings.
    std::filesystem::remove_all(folder_ / "config");
    // There are no device, serial or fuse options here, so the set-up that again.prj records has
    // to come from the project.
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

std::size_t Count(const std::vector<std::string>& lines, const std::string& start) {
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const auto& l) { return l.rfind(start, 0) == 0; }));
}

// The operator's whole job: PROJECT= and auto-program on a fresh machine program and verify
// each board from the project's set-up, with the same records as the engineer's run that
// names the same set-up by hand.
TEST_F(CliProject, ProjectAutoProgramRunsTheProjectsSetUp) {
    const std::string eeprom = Write(Pattern(512, 3), 1, "data.eep");
    // Kept in one list because two runs start from it: the one that saves the project and the one
    // that names everything by hand. A change here reaches both, so they stay comparable.
    const std::vector<std::string> setUp = {"--simulate",
                                            "--device",
                                            "ATmega8",
                                            "--serial-mode",
                                            "eeprom",
                                            "--serial-size",
                                            "3",
                                            "--serial-location",
                                            "1F0",
                                            "serial=d:1000",
                                            "load-flash",
                                            Blink,
                                            "load-eeprom",
                                            eeprom,
                                            "program-fuses=A1,D1",
                                            "program-lockbits=FE",
                                            "copy-calibration=flash,1FFF"};
    const std::string project = File("job.prj");
    std::vector<std::string> save = setUp;
    save.insert(save.end(), {"save-project", project});
    const TCliResult saved = Run(save);
    ASSERT_EQ(saved.Code, 0) << saved.Out << saved.Err;
    // The steps as the window's Auto Program Options leave them in the project.
    const std::string steps = "reload,erase,calibration,serial,program-flash,verify-flash,"
                              "program-eeprom,verify-eeprom,fuses,lockbits";
    {
        TIniFile file(project);
        // Keys 0 to 12 are switched on except 1, 2 and 12, which leaves ten steps, as many as the
        // names in the steps string. The two must agree, or the operator's run and the run by hand
        // do different work.
        for (int step = 0; step < 13; ++step)
            file.WriteBool("AUTOPROGRAM", std::to_string(step),
                           step != 1 && step != 2 && step != 12);
        file.UpdateFile(PlainFileStore());
    }

    // The engineer's run, everything named by hand: two boards.
    std::vector<std::string> byHand = setUp;
    byHand.insert(byHand.end(),
                  {"--repeat", "2", "--log", File("hand.csv"), "auto-program=" + steps});
    const TCliResult hand = Run(byHand, "\n");
    ASSERT_EQ(hand.Code, 0) << hand.Out << hand.Err;

    // The operator's run on another machine: the project and Enter, Enter, q.
    std::filesystem::remove_all(folder_ / "config");
    const std::string log = File("run.csv");
    // auto-program has no step list here, so the steps come from the project. --repeat 0 sets no
    // number of boards: the first starts without input, the empty line lets the second run, and q
    // ends the run, which gives the 2 devices in the last line.
    const TCliResult run = Run({"PROJECT=" + project, "--simulate=chip=ATmega8", "auto-program",
                                "--repeat", "0", "--log", log},
                               "\nq\n");
    ASSERT_EQ(run.Code, 0) << run.Out << run.Err;
    const std::vector<std::string> out = run.OutLines();
    EXPECT_TRUE(HasLine(out, "Workspace loaded successfully"));
    EXPECT_FALSE(HasLine(out, "changed since"));
    EXPECT_EQ(Count(out, "Erase: Complete"), 2u) << run.Out;
    EXPECT_EQ(Count(out, "Flash: Verify Complete"), 2u) << run.Out;
    EXPECT_EQ(Count(out, "EEPROM: Verify Complete"), 2u) << run.Out;
    EXPECT_EQ(out.back(), "2 devices: 2 ok, 0 failed");

    const std::vector<std::string> records = FileLines(log);
    const std::vector<std::string> expected = FileLines(File("hand.csv"));
    // One heading line and one record for each of the two boards. Both sizes are asserted because
    // the loop below uses one index for both lists.
    ASSERT_EQ(records.size(), 3u) << run.Out;
    ASSERT_EQ(expected.size(), 3u) << hand.Out;
    EXPECT_EQ(records[0], expected[0]);
    for (std::size_t i = 1; i < records.size(); ++i) {
        std::vector<std::string> f = CsvFields(records[i]);
        std::vector<std::string> byHandFields = CsvFields(expected[i]);
        ASSERT_EQ(f.size(), 11u) << records[i];
        ASSERT_EQ(byHandFields.size(), 11u) << expected[i];
        // All but the time and the duration as the engineer's run had them.
        for (std::vector<std::string>* fields : {&f, &byHandFields}) {
            fields->front().clear();
            fields->back().clear();
        }
        EXPECT_EQ(f, byHandFields);
        // The comparison above would also pass if both runs were wrong in the same way, so the
        // fields are checked against fixed values too. The serial number was set to 1000, which is
        // 3E8 in hex; the boards get the next two numbers, 3E9 and 3EA, written as three bytes.
        EXPECT_EQ(f[1], "ATmega8");
        EXPECT_EQ(f[2], "1E9307");
        // Each board its own serial number, counted on from the project's.
        EXPECT_EQ(f[3], i == 1 ? "0003E9" : "0003EA");
        EXPECT_FALSE(f[4].empty()); // the chip's calibration bytes
        EXPECT_EQ(f[5], "L=A1 H=D1");
        EXPECT_EQ(f[6], "FE");
        EXPECT_EQ(f[9], "ok");
    }
}

TEST_F(CliProject, ChangedFlashFileFailsTheRunUnlessAccepted) {
    const std::string flash = File("app.hex");
    // A copy, because the test appends to the file later and the example in the source tree must
    // stay as it is.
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

    // The appended line is a second end-of-file record. It adds no program data, yet the file
    // counts as changed.
    std::ofstream(flash, std::ios::app) << ":00000001FF\n";
    const TCliResult refused =
        Run({"PROJECT=" + project, "--simulate=chip=ATmega8", "erase", "program-flash"});
    EXPECT_EQ(refused.Code, 1) << refused.Out << refused.Err;
    EXPECT_TRUE(HasLine(refused.OutLines(), line)) << refused.Out;
    // Not even the erase may have begun: the refusal has to come before the first step touches the
    // chip.
    EXPECT_FALSE(HasLine(refused.OutLines(), "Erase")) << refused.Out;

    // Here the project is loaded by a step and not by PROJECT=, and the same changed file makes
    // that step fail: what follows it is skipped and named on standard error.
    const TCliResult step = Run({"--simulate=chip=ATmega8", "--device", "ATmega8", "load-project",
                                 project, "program-flash"});
    EXPECT_EQ(step.Code, 1) << step.Out << step.Err;
    EXPECT_NE(step.Err.find("steps skipped: program-flash"), std::string::npos) << step.Err;

    const TCliResult accepted =
        Run({"PROJECT=" + project, "--simulate=chip=ATmega8", "--accept-changed-files", "erase",
             "program-flash", "verify-flash"});
    EXPECT_EQ(accepted.Code, 0) << accepted.Out << accepted.Err;
    // Accepting the change turns the failure into a notice: the line still appears, but the run
    // goes on and ends with 0.
    EXPECT_TRUE(HasLine(accepted.OutLines(), line));
}

TEST_F(CliProject, FailedSaveNamesTheFile) {
    // The parent folder does not exist, so the project file cannot be created. The output must
    // name the path, and the success line must be missing.
    const std::string blocked = File("missing-folder/job.prj");
    const TCliResult r = Run({"--offline", "--device", "ATmega8", "save-project", blocked});
    EXPECT_EQ(r.Code, 1) << r.Out << r.Err;
    EXPECT_TRUE(HasLine(r.OutLines(), blocked)) << r.Out;
    EXPECT_FALSE(HasLine(r.OutLines(), "Workspace Saved successfully"));
}

} // namespace
} // namespace zel::test
