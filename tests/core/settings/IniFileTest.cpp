// The INI form: exact bytes written, endings read alike, damaged files, whole-file writes.
#include "common/TempFolder.h"

#include "settings/ISPSettings.h"
#include "settings/IniFile.h"

#include <gtest/gtest.h>

using namespace zel;
using namespace std::string_literals;

namespace {

std::vector<std::string> Describe(const TISPSettings& s) {
    std::vector<std::string> out;
    for (const auto& e : s.Entries())
        out.push_back(e.Section + "/" + e.Ident + "=" + e.Value.AsString());
    return out;
}

class IniForm : public ::testing::Test {
protected:
    test::TTempFolder temp;
    std::string file = temp.File("job.prj");

    std::vector<std::string> LoadFrom(const std::string& bytes) {
        test::TTempFolder::Write(file, bytes);
        TISPSettings s;
        s.LoadStore(file, true, ProjectStore);
        return Describe(s);
    }
};

TEST_F(IniForm, SavedBytesAreExactLinesWithNothingQuoted) {
    TISPSettings s;
    s.PutSetting("PROJECT", "Version", ProjectStore, 2);
    s.PutSetting("CONFIG", "FLASHFILE", ProjectStore, " C:\\fw\\\"blink\" = 1.hex");
    s.PutSetting("CONFIG", "LOCKBITS", ProjectStore, "11111100");
    s.PutSetting("AUTOPROGRAM", "0", ProjectStore, true);
    s.SaveStore(file, true, ProjectStore);
    EXPECT_EQ(test::TTempFolder::Read(file), "[PROJECT]\r\n"
                                             "Version=2\r\n"
                                             "[CONFIG]\r\n"
                                             "FLASHFILE= C:\\fw\\\"blink\" = 1.hex\r\n"
                                             "LOCKBITS=11111100\r\n"
                                             "[AUTOPROGRAM]\r\n"
                                             "0=True\r\n");
    EXPECT_EQ(temp.EntryCount(temp.Path()), 1u) << "a temporary file was left behind";
}

TEST_F(IniForm, CrLfAndLfReadAlike) {
    const std::vector<std::string> expected{"CONFIG/DEVICE=ATmega8", "CONFIG/FUSES=11100001",
                                            "Calibration/Location=-1"};
    EXPECT_EQ(LoadFrom("[CONFIG]\r\nDEVICE=ATmega8\r\nFUSES=11100001\r\n[Calibration]\r\n"
                       "Location=-1\r\n"),
              expected);
    EXPECT_EQ(LoadFrom("[CONFIG]\nDEVICE=ATmega8\nFUSES=11100001\n[Calibration]\nLocation=-1"),
              expected);
    // Blanks around names and values, a byte-order mark, comments and blank lines.
    EXPECT_EQ(LoadFrom("\xEF\xBB\xBF; written by hand\n\n[ CONFIG ]\n  DEVICE = ATmega8 \n"
                       "; FUSES=00000000\nFUSES=11100001\n\n[Calibration]\nLocation=-1\n"),
              expected);
}

TEST_F(IniForm, FileKeepsItsLineEndingsAndUnknownLinesOnRewrite) {
    test::TTempFolder::Write(file, "; kept\n[CONFIG]\nDEVICE=ATmega8\n; note\n[OTHER]\nX=1\n");
    TIniFile ini(file);
    ini.WriteString("config", "device", "ATmega16"); // keeps the file's spelling
    ini.WriteString("CONFIG", "HARDWARE", "ZEL-ISP");
    ini.UpdateFile(PlainFileStore());
    EXPECT_EQ(test::TTempFolder::Read(file),
              "; kept\n[CONFIG]\nDEVICE=ATmega16\nHARDWARE=ZEL-ISP\n; note\n[OTHER]\nX=1\n");
}

TEST_F(IniForm, DuplicateIdentsAndSectionsGiveTheFirstValue) {
    EXPECT_EQ(LoadFrom("[CONFIG]\nDEVICE=ATmega8\nDEVICE=ATmega16\n[config]\nHARDWARE=X\n"
                       "device=AT90S1200\n"),
              (std::vector<std::string>{"CONFIG/DEVICE=ATmega8", "CONFIG/HARDWARE=X",
                                        "CONFIG/device=ATmega8"}));
}

// What a load cannot see, a save keeps: the later lines of a repeated ident, and a long line
// whole.
TEST_F(IniForm, RepeatedIdentsAndLongLinesSurviveALoadAndASave) {
    const std::string longPath = "/jobs/" + std::string(40000, 'p') + ".hex";
    test::TTempFolder::Write(file, "[CONFIG]\nDEVICE=ATmega8\nDEVICE=ATmega16\n[config]\n"
                                   "HARDWARE=X\ndevice=AT90S1200\nFLASHFILE=" +
                                       longPath + "\n[OLD]\nA=1\nA=2\n");
    TISPSettings s;
    s.LoadStore(file, true, ProjectStore);
    const auto loaded = Describe(s);
    s.DeleteSection(ProjectStore, "OLD"); // its repeated line goes with it
    s.SaveStore(file, true, ProjectStore);
    EXPECT_EQ(test::TTempFolder::Read(file),
              "[CONFIG]\nDEVICE=ATmega8\nHARDWARE=X\nFLASHFILE=" + longPath +
                  "\nDEVICE=ATmega16\ndevice=AT90S1200\n");
    TISPSettings again;
    again.LoadStore(file, true, ProjectStore);
    // The same values; the second spelling of DEVICE now comes after the line it follows.
    EXPECT_EQ(loaded.size(), 5u);
    EXPECT_EQ(Describe(again),
              (std::vector<std::string>{"CONFIG/DEVICE=ATmega8", "CONFIG/HARDWARE=X",
                                        "CONFIG/FLASHFILE=" + longPath, "CONFIG/device=ATmega8"}));

    // Saved over another file, the project takes its own repeated lines, not that file's.
    const std::string other = temp.File("other.prj");
    test::TTempFolder::Write(other, "[CONFIG]\nDEVICE=x\nDEVICE=y\n");
    again.SaveStore(other, true, ProjectStore);
    EXPECT_EQ(test::TTempFolder::Read(other), test::TTempFolder::Read(file));
}

TEST_F(IniForm, DamagedFilesLoadWhatCanBeRead) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> expected;
    };
    std::string junk;
    for (int i = 0; i < 4096; ++i)
        junk += char((i * 37 + 11) & 0xFF);
    const std::string overlong(40000, 'A'); // longer than the system's 32767-byte lines
    const Case cases[] = {
        {"binary junk", junk, {}},
        {"junk around good lines",
         "\x00\xFF\x01garbage\n[CONFIG]\nDEVICE=ATmega8\n\x00\x02\x03\n=nokey\nnoequals\n"s,
         {"CONFIG/DEVICE=ATmega8"}},
        {"overlong line",
         "[CONFIG]\nDEVICE=ATmega8\nFLASHFILE=" + overlong + "\nFUSES=11111111\n",
         {"CONFIG/DEVICE=ATmega8", "CONFIG/FLASHFILE=" + overlong, "CONFIG/FUSES=11111111"}},
        {"overlong header",
         "[" + overlong + "]\nX=1\n[CONFIG]\nDEVICE=ATmega8\n",
         {overlong + "/X=1", "CONFIG/DEVICE=ATmega8"}},
        {"header without bracket",
         "[CONFIG]\nDEVICE=ATmega8\n[PROJECT\nVersion=2\n[AUTOPROGRAM]\n0=True\n",
         {"CONFIG/DEVICE=ATmega8", "AUTOPROGRAM/0=True"}},
        {"no line end at all", "[CONFIG]", {}},
        {"empty file", "", {}},
        {"NUL inside a value", "[CONFIG]\nDEVICE=AT\0mega\n"s, {"CONFIG/DEVICE=AT\0mega"s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadFrom(c.bytes), c.expected);
    }
}

TEST_F(IniForm, MissingFileLoadsNothingAndIsNotCreated) {
    TISPSettings s;
    s.PutSetting("CONFIG", "DEVICE", ProjectStore, "ATmega8");
    s.LoadStore(temp.File("none.prj"), true, ProjectStore);
    EXPECT_TRUE(s.Entries().empty());
    EXPECT_FALSE(std::filesystem::exists(temp.File("none.prj")));
    EXPECT_FALSE(TIniFile(temp.File("none.prj")).FileExisted());
}

TEST_F(IniForm, LineBreaksInAValueCannotPlantLines) {
    TISPSettings s;
    s.PutSetting("CONFIG", "FLASHFILE", ProjectStore, "/tmp/a.hex\r\n[CONFIG]\nDEVICE=evil");
    s.PutSetting("CONFIG", "DEVICE", ProjectStore, "ATmega8");
    s.SaveStore(file, true, ProjectStore);
    EXPECT_EQ(test::TTempFolder::Read(file),
              "[CONFIG]\r\nFLASHFILE=/tmp/a.hex\r\nDEVICE=ATmega8\r\n");
}

TEST_F(IniForm, FailedWriteThrowsAndLeavesTheOldFile) {
    test::TTempFolder::Write(file, "[CONFIG]\nDEVICE=ATmega8\n");
    TISPSettings s;
    s.PutSetting("CONFIG", "DEVICE", ProjectStore, "ATmega16");
    EXPECT_THROW(s.SaveStore(temp.File("missing/folder/job.prj"), true, ProjectStore),
                 std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(temp.File("missing")));

    // A file that is a folder cannot be replaced; the folder stays as it was.
    std::filesystem::create_directory(temp.File("dir.prj"));
    std::filesystem::create_directory(temp.File("dir.prj/inside"));
    EXPECT_THROW(s.SaveStore(temp.File("dir.prj"), true, ProjectStore), std::runtime_error);
    EXPECT_TRUE(std::filesystem::is_directory(temp.File("dir.prj/inside")));
    EXPECT_EQ(temp.EntryCount(temp.Path()), 2u) << "a temporary file was left behind";
    EXPECT_EQ(test::TTempFolder::Read(file), "[CONFIG]\nDEVICE=ATmega8\n");
}

TEST_F(IniForm, DirectReadsAndWritesBesideTheStore) {
    // The project code reads and writes PROJECT/Version straight in the file.
    test::TTempFolder::Write(file, "[project]\nversion=x\n[CONFIG]\nSERIALNUMBER=17\n");
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadInteger("PROJECT", "Version", 0), 0);
    EXPECT_EQ(ini.ReadInteger("config", "serialnumber", 0), 17);
    EXPECT_EQ(ini.ReadString("CONFIG", "DEVICE", "none"), "none");
    ini.WriteInteger("PROJECT", "Version", 2);
    ini.UpdateFile(PlainFileStore());
    EXPECT_EQ(TIniFile(file).ReadInteger("PROJECT", "Version", 0), 2);
    EXPECT_EQ(test::TTempFolder::Read(file), "[project]\nversion=2\n[CONFIG]\nSERIALNUMBER=17\n");
}

} // namespace
