// The registry form on Linux: one export-format file under XDG_CONFIG_HOME.
#include "common/TempFolder.h"

#include "platform/RegistryFile.h"
#include "settings/ISPSettings.h"
#include "settings/RegistryExport.h"

#include <gtest/gtest.h>

using namespace zel;
using namespace std::string_literals;

namespace {

const std::string Global = std::string(EnvironmentRegistryPath);

std::string Utf16le(std::string_view ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

class RegistryForm : public ::testing::Test {
protected:
    test::TTempFolder temp;
    std::string file = (temp.Path() / "zel-isp" / "registry.reg").string();
};

TEST_F(RegistryForm, FileLivesUnderXdgConfigHome) {
    EXPECT_EQ(platform::DefaultRegistryFileName(), file);
    const char* home = std::getenv("HOME");
    setenv("XDG_CONFIG_HOME", "relative/dir", 1); // not absolute: ignored
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(platform::DefaultRegistryFileName(),
              std::string(home) + "/.config/zel-isp/registry.reg");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(platform::DefaultRegistryFileName(),
              std::string(home) + "/.config/zel-isp/registry.reg");
}

TEST_F(RegistryForm, EnvironmentIsWrittenInTheExportFormat) {
    platform::TRegistryFile reg;
    TISPSettings s(&reg);
    s.PutSetting("ENVIRONMENT", "LASTDEVICE", EnvironmentStore, "ATmega8");
    s.PutSetting("ENVIRONMENT", "LASTPROJECT", EnvironmentStore, "C:\\jobs\\\"x\".prj");
    s.PutSetting("ZEL-ISP", "RESETDELAY", EnvironmentStore, 50);
    s.SaveStore(Global, false, EnvironmentStore);
    EXPECT_EQ(test::TTempFolder::Read(file),
              "Windows Registry Editor Version 5.00\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\quindo\\QUORIX\\GLOBAL\\ENVIRONMENT]\n"
              "\"LASTDEVICE\"=\"ATmega8\"\n"
              "\"LASTPROJECT\"=\"C:\\\\jobs\\\\\\\"x\\\".prj\"\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\quindo\\QUORIX\\GLOBAL\\ZEL-ISP]\n"
              "\"RESETDELAY\"=\"50\"\n"
              "\n");
    // The file and the lock file the writers share; no temporary file is left.
    EXPECT_EQ(temp.EntryCount(temp.Path() / "zel-isp"), 2u);
    EXPECT_TRUE(std::filesystem::exists(file + ".lock"));
}

TEST_F(RegistryForm, WindowsExportImportsAndUnknownContentSurvives) {
    const std::string exported =
        Utf16le("Windows Registry Editor Version 5.00\r\n\r\n"
                "[HKEY_CURRENT_USER\\Software\\quindo\\QUORIX\\GLOBAL\\ENVIRONMENT]\r\n"
                "\"LASTDEVICE\"=\"ATmega8\"\r\n"
                "\"LASTPROJECT\"=\"C:\\\\Jobs\\\\blink.prj\"\r\n"
                "\"ECRregister\"=\"32\"\r\n"
                "\"Counter\"=dword:0000002a\r\n"
                "\"Lines\"=hex(1):6c,00,31,00,0a,00,\\\r\n"
                "  6c,00,32,00,00,00\r\n"
                "\"Gone\"=\"x\"\r\n"
                "\"Gone\"=-\r\n"
                "@=\"default\"\r\n\r\n"
                "[HKCU\\Software\\quindo\\QUORIX\\GLOBAL\\OLD]\r\n"
                "\"A\"=\"1\"\r\n"
                "[-HKEY_CURRENT_USER\\Software\\quindo\\QUORIX\\GLOBAL\\OLD]\r\n\r\n"
                "[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n"
                "\"Path\"=\"x\"\r\n");
    const std::string exportFile = temp.File("old.reg");
    test::TTempFolder::Write(exportFile, exported);
    {
        platform::TRegistryFile reg;
        ASSERT_TRUE(reg.Import(exportFile));
        EXPECT_FALSE(reg.Import(temp.File("none.reg")));
    } // written on destruction

    platform::TRegistryFile reg; // read back from the file
    const std::string env = "software\\QUINDO\\quorix\\global\\environment"; // any case
    EXPECT_EQ(reg.ReadString(env, "lastdevice"), "ATmega8");
    EXPECT_EQ(reg.ReadString(env, "LASTPROJECT"), "C:\\Jobs\\blink.prj");
    EXPECT_EQ(reg.ReadString(env, "Lines"), "l1\nl2");
    EXPECT_EQ(reg.ReadString(env, ""), "default");
    EXPECT_EQ(reg.ReadString(env, "Counter"), std::nullopt); // not text
    EXPECT_EQ(reg.ReadString(env, "Gone"), std::nullopt);
    EXPECT_EQ(reg.GetKeyNames(Global), std::vector<std::string>{"ENVIRONMENT"});

    TISPSettings s(&reg);
    s.LoadStore(Global, false, EnvironmentStore);
    EXPECT_EQ(s.GetSetting("ENVIRONMENT", "ECRregister", 0).AsInteger(), 32);
    EXPECT_EQ(s.Entries().size(), 5u); // the dword stays out of the store
    s.SaveStore(Global, false, EnvironmentStore);

    const std::string text = test::TTempFolder::Read(file);
    EXPECT_NE(text.find("\"Lines\"=hex(1):6c,00,31,00,0a,00,6c,00,32,00,00,00\n"),
              std::string::npos);
    EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\Software\\Other]\n\"Path\"=\"x\"\n"),
              std::string::npos);
    // A value of another type survives the save of its section.
    EXPECT_NE(text.find("\"Counter\"=dword:0000002a\n"), std::string::npos);
}

TEST_F(RegistryForm, DamagedFileLoadsWhatCanBeRead) {
    std::string junk;
    for (int i = 0; i < 5000; ++i)
        junk += char((i * 131 + 7) & 0xFF);
    std::filesystem::create_directories(temp.Path() / "zel-isp");
    test::TTempFolder::Write(
        file, junk +
                  "\n"
                  "[HKEY_CURRENT_USER\\Software\\quindo\\QUORIX\\GLOBAL\\ENVIRONMENT]\n"
                  "\"LASTDEVICE\"=\"ATmega8\"\n"
                  "\"BROKEN\"=\"no end\n"
                  "\"NOVALUE\"\n"
                  "garbage line\n"
                  "[HKEY_CURRENT_USER\\Software\\quindo\\QUORIX\\GLOBAL\\HALF\n"
                  "\"LOST\"=\"1\"\n"
                  "[HKEY_CURRENT_USER\\Software\\quindo\\QUORIX\\GLOBAL\\ZEL-ISP]\n"
                  "\"BASEPORT\"=\"888\"\n" +
                  std::string(100000, 'x') + "\n\"SCKSLOWDOWN\"=\"3\"\n"s + "\x00\xFF"s);
    platform::TRegistryFile reg;
    TISPSettings s(&reg);
    s.LoadStore(Global, false, EnvironmentStore);
    std::vector<std::string> got;
    for (const auto& e : s.Entries())
        got.push_back(e.Section + "/" + e.Ident + "=" + e.Value.AsString());
    EXPECT_EQ(got, (std::vector<std::string>{"ENVIRONMENT/LASTDEVICE=ATmega8",
                                             "ZEL-ISP/BASEPORT=888", "ZEL-ISP/SCKSLOWDOWN=3"}));
}

TEST_F(RegistryForm, LoadingAMissingKeyLoadsNothingAndCreatesTheKey) {
    {
        platform::TRegistryFile reg;
        TISPSettings s(&reg);
        s.PutSetting("ENVIRONMENT", "LASTDEVICE", ProjectStore, "ATmega8");
        s.LoadStore("Software\\quindo\\QUORIX\\OLDPROJECT", false, ProjectStore);
        EXPECT_TRUE(s.Entries().empty());
    }
    EXPECT_TRUE(platform::TRegistryFile().KeyExists("Software\\quindo\\QUORIX\\OLDPROJECT"));
}

TEST_F(RegistryForm, TextWithControlCharactersRoundTrips) {
    const std::string odd = "line1\r\nline2\ttab \x01 \"q\" \\ ü €"s;
    {
        platform::TRegistryFile reg;
        reg.WriteString(Global + "\\X", "ODD", odd);
    }
    EXPECT_EQ(platform::TRegistryFile().ReadString(Global + "\\X", "ODD"), odd);
}

TEST_F(RegistryForm, UnwritableFileReportsOnFlush) {
    // A name one short of the limit reads as missing, but leaves no room for the name of
    // the temporary file the write goes through.
    platform::TRegistryFile reg(temp.File(std::string(250, 'r')));
    EXPECT_EQ(reg.ReadFailure(), "");
    reg.WriteString(Global + "\\X", "A", "1");
    EXPECT_THROW(reg.Flush(), std::runtime_error);
}

} // namespace

namespace {

TEST_F(RegistryForm, ChangesOfAnotherProgramSurviveOurSave) {
    platform::TRegistryFile ours;
    TISPSettings s(&ours);
    s.LoadStore(Global, false, EnvironmentStore); // at start-up
    {
        platform::TRegistryFile other; // another program writes meanwhile
        other.WriteString("Software\\quindo\\QUORIX\\IMPORTED", "DEVICE", "ATmega16");
        other.WriteString(Global + "\\ENVIRONMENT", "LASTDEVICE", "AT90S2313");
        other.Flush();
    }
    s.PutSetting("ENVIRONMENT", "LASTDEVICE", EnvironmentStore, "ATmega8");
    s.SaveStore(Global, false, EnvironmentStore); // at shutdown

    platform::TRegistryFile after;
    EXPECT_EQ(after.ReadString("Software\\quindo\\QUORIX\\IMPORTED", "DEVICE"), "ATmega16");
    EXPECT_EQ(after.ReadString(Global + "\\ENVIRONMENT", "LASTDEVICE"), "ATmega8");
}

} // namespace
