// The settings file loses nothing: a file that cannot be read is left alone, lines the
// reader does not understand are written back as they were, and programs sharing the
// file keep each other's changes.
#include "common/TempFolder.h"

#include "core/settings/StoreEntries.h"

#include "platform/RegistryFile.h"
#include "settings/ISPSettings.h"
#include "settings/RegistryExport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

using namespace zel;

namespace {

const std::string Global = std::string(EnvironmentRegistryPath);
const std::string Environment = Global + "\\ENVIRONMENT";

std::string Replace(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

class NothingLost : public ::testing::Test {
public:
    test::TTempFolder temp;
    std::string folder = (temp.Path() / "zel-isp").string();
    std::string file = folder + "/registry.reg";

    NothingLost() { std::filesystem::create_directories(folder); }
};

// ---- a file that cannot be read

TEST_F(NothingLost, UnreadableFileIsNeitherTakenAsEmptyNorReplaced) {
    struct Case {
        const char* name;
        std::function<std::string(NothingLost&)> make; // the file name to open
        const char* reason;
        bool needsNonRoot = false;
    };
    const Case cases[] = {
        {"a folder in its place",
         [](NothingLost& t) {
             std::filesystem::create_directories(t.file + "/inside");
             return t.file;
         },
         "Is a directory"},
        {"its folder is a file",
         [](NothingLost& t) {
             const std::string blocker = t.temp.File("blocker");
             test::TTempFolder::Write(blocker, "not a folder");
             return blocker + "/registry.reg";
         },
         "Not a directory"},
        // Reading this file's first page fails in the kernel: a real I/O error.
        {"an I/O error", [](NothingLost&) { return std::string("/proc/self/mem"); },
         "Input/output error"},
        {"no permission",
         [](NothingLost& t) {
             test::TTempFolder::Write(t.file, "Windows Registry Editor Version 5.00\n");
             ::chmod(t.file.c_str(), 0);
             return t.file;
         },
         "Permission denied", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && ::geteuid() == 0)
            continue; // root reads it anyway
        std::filesystem::remove_all(file);
        const std::string name = c.make(*this);
        const auto before = std::filesystem::symlink_status(name).type();
        {
            platform::TRegistryFile reg(name);
            EXPECT_EQ(reg.ReadFailure(), "Cannot read \"" + name + "\": " + c.reason);
            TISPSettings s(&reg);
            EXPECT_EQ(s.RegistryReadFailure(), reg.ReadFailure());
            s.LoadStore(Global, false, EnvironmentStore);
            EXPECT_TRUE(s.Entries().empty());
            // The run goes on with what it puts, in memory only.
            s.PutSetting("ENVIRONMENT", "LASTDEVICE", EnvironmentStore, "ATmega8");
            EXPECT_NO_THROW(s.SaveStore(Global, false, EnvironmentStore));
            EXPECT_EQ(reg.ReadString(Environment, "LASTDEVICE"), "ATmega8");
        }
        EXPECT_EQ(std::filesystem::symlink_status(name).type(), before);
        EXPECT_FALSE(std::filesystem::exists(name + ".lock"));
    }
    EXPECT_TRUE(std::filesystem::is_directory(temp.File("zel-isp")));
    EXPECT_EQ(test::TTempFolder::Read(temp.File("blocker")), "not a folder");
}

TEST_F(NothingLost, UnreadableFileKeepsItsBytes) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads a file without permissions";
    const std::string bytes = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\X]\n";
    test::TTempFolder::Write(file, bytes);
    ::chmod(file.c_str(), 0);
    {
        platform::TRegistryFile reg(file);
        reg.WriteString("X", "A", "1");
        reg.Flush();
    }
    ::chmod(file.c_str(), 0600);
    EXPECT_EQ(test::TTempFolder::Read(file), bytes);
}

// ---- lines the reader does not understand

// A hand-edited file with every kind of line the reader cannot take as a text value.
const std::string Damaged = "Windows Registry Editor Version 5.00\n"
                            "\n"
                            "; exported by hand\n"
                            "[HKEY_CURRENT_USER\\Software\\quindo\\QUORIX\\GLOBAL\\ENVIRONMENT]\n"
                            "\"LASTDEVICE\"=\"ATmega8\"\n"
                            "; a note in the key\n"
                            "\"Tail\"=\"x\" trailing text\n"
                            "\"Counter\"=dword:0000002a\n"
                            "\"Multi\"=hex(7):41,00,00,00,\\\n"
                            "  42,00,00,00,00,00\n"
                            "\"BadHex\"=hex(1):zz,00\n"
                            "\"Open\"=\"no end\n"
                            "garbage line\n"
                            "\n"
                            "[HKEY_CURRENT_USER\\Software\\quindo\\QUORIX\\GLOBAL\\HALF\n"
                            "\"LOST\"=\"1\"\n"
                            "\n"
                            "[HKEY_CURRENT_USER\\Software\\quindo\\QUORIX\\GLOBAL\\ZEL-ISP]\n"
                            "\"BASEPORT\"=\"888\"\n"
                            "\n";

TEST_F(NothingLost, LinesNotUnderstoodAreWrittenBackInTheirKey) {
    // The same text with each kind of line end; written back with LF.
    for (const char* eol : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(eol)));
        test::TTempFolder::Write(file, Replace(Damaged, "\n", eol));
        {
            platform::TRegistryFile reg(file);
            TISPSettings s(&reg);
            s.LoadStore(Global, false, EnvironmentStore);
            EXPECT_EQ(s.GetSetting("ENVIRONMENT", "LASTDEVICE", "").AsString(), "ATmega8");
            EXPECT_EQ(s.GetSetting("ZEL-ISP", "BASEPORT", "").AsString(), "888");
            EXPECT_EQ(s.Entries().size(), 2u);
            s.PutSetting("ENVIRONMENT", "LASTHARDWARE", EnvironmentStore, "AVR ZEL ISP (COM)");
            s.SaveStore(Global, false, EnvironmentStore);
        }
        EXPECT_EQ(test::TTempFolder::Read(file),
                  "Windows Registry Editor Version 5.00\n"
                  "\n"
                  "; exported by hand\n"
                  "\n"
                  "[HKEY_CURRENT_USER\\Software\\quindo\\QUORIX\\GLOBAL\\ENVIRONMENT]\n"
                  "\"LASTDEVICE\"=\"ATmega8\"\n"
                  "; a note in the key\n"
                  "\"Tail\"=\"x\" trailing text\n"
                  "\"Counter\"=dword:0000002a\n"
                  "\"Multi\"=hex(7):41,00,00,00,\\\n"
                  "  42,00,00,00,00,00\n"
                  "\"BadHex\"=hex(1):zz,00\n"
                  "\"Open\"=\"no end\n"
                  "garbage line\n"
                  "\"LASTHARDWARE\"=\"AVR ZEL ISP (COM)\"\n"
                  "[HKEY_CURRENT_USER\\Software\\quindo\\QUORIX\\GLOBAL\\HALF\n"
                  "\"LOST\"=\"1\"\n"
                  "\n"
                  "[HKEY_CURRENT_USER\\Software\\quindo\\QUORIX\\GLOBAL\\ZEL-ISP]\n"
                  "\"BASEPORT\"=\"888\"\n"
                  "\n");
    }
}

TEST_F(NothingLost, AFileNothingChangedInIsLeftByteIdentical) {
    for (const char* eol : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(eol)));
        const std::string bytes = Replace(Damaged, "\n", eol);
        test::TTempFolder::Write(file, bytes);
        {
            platform::TRegistryFile reg(file);
            TISPSettings s(&reg);
            s.LoadStore(Global, false, EnvironmentStore);
            // Put again as loaded, as the shutdown does.
            s.PutSetting("ENVIRONMENT", "LASTDEVICE", EnvironmentStore, "ATmega8");
            s.PutSetting("ZEL-ISP", "BASEPORT", EnvironmentStore, 888);
            s.SaveStore(Global, false, EnvironmentStore);
        }
        EXPECT_EQ(test::TTempFolder::Read(file), bytes);
    }
}

TEST_F(NothingLost, ASectionGoneFromTheStoreKeepsItsOtherValues) {
    test::TTempFolder::Write(file, Damaged);
    platform::TRegistryFile reg(file);
    TISPSettings s(&reg);
    s.LoadStore(Global, false, EnvironmentStore);
    s.DeleteSection(EnvironmentStore, "ENVIRONMENT");
    s.DeleteSection(EnvironmentStore, "ZEL-ISP");
    s.SaveStore(Global, false, EnvironmentStore);
    // ZEL-ISP held only its text value and goes; ENVIRONMENT keeps what the store never held.
    EXPECT_EQ(reg.GetKeyNames(Global), std::vector<std::string>{"ENVIRONMENT"});
    EXPECT_EQ(reg.GetValueNames(Environment), std::vector<std::string>{});
    const std::string text = test::TTempFolder::Read(file);
    EXPECT_EQ(text.find("LASTDEVICE"), std::string::npos);
    EXPECT_NE(text.find("\"Counter\"=dword:0000002a\n"), std::string::npos);
    EXPECT_NE(text.find("garbage line\n"), std::string::npos);
}

// ---- sharing the file

TEST_F(NothingLost, InterleavedSavesKeepEachOthersChanges) {
    {
        platform::TRegistryFile first(file);
        first.WriteString(Environment, "LASTDEVICE", "ATmega8");
        first.WriteString(Global + "\\ZEL-ISP", "BASEPORT", "0");
        first.WriteString(Global + "\\OLD", "A", "1");
    }
    platform::TRegistryFile regA(file), regB(file);
    TISPSettings a(&regA), b(&regB);
    a.LoadStore(Global, false, EnvironmentStore);
    b.LoadStore(Global, false, EnvironmentStore);

    b.PutSetting("ENVIRONMENT", "LASTDEVICE", EnvironmentStore, "ATmega16");
    b.PutSetting("STK", "RESETDELAY", EnvironmentStore, 50);
    b.SaveStore(Global, false, EnvironmentStore);

    // A never changed LASTDEVICE: putting it again as it loaded it does not undo B's.
    a.PutSetting("ENVIRONMENT", "LASTDEVICE", EnvironmentStore, "ATmega8");
    a.PutSetting("ZEL-ISP", "BASEPORT", EnvironmentStore, 1);
    a.DeleteSection(EnvironmentStore, "OLD");
    a.SaveStore(Global, false, EnvironmentStore);

    b.PutSetting("ENVIRONMENT", "ECRregister", EnvironmentStore, 32);
    b.SaveStore(Global, false, EnvironmentStore); // B's start-up copy still has OLD and BASEPORT 0

    platform::TRegistryFile after(file);
    TISPSettings s(&after);
    s.LoadStore(Global, false, EnvironmentStore);
    EXPECT_EQ(test::Describe(s), (std::vector<std::string>{
                                     "ENVIRONMENT/LASTDEVICE:1=ATmega16",
                                     "ENVIRONMENT/ECRregister:1=32",
                                     "ZEL-ISP/BASEPORT:1=1",
                                     "STK/RESETDELAY:1=50",
                                 }));
}

// Each child process saves values of its own, one save per value, all at once.
TEST_F(NothingLost, ProcessesSavingAtOnceLoseNothing) {
    constexpr int Children = 4, Rounds = 25;
    std::vector<pid_t> pids;
    for (int child = 0; child < Children; ++child) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int code = 0;
            try {
                for (int round = 0; round < Rounds; ++round) {
                    platform::TRegistryFile reg(file);
                    TISPSettings s(&reg);
                    s.LoadStore(Global, false, EnvironmentStore);
                    s.PutSetting("CHILD" + std::to_string(child), "R" + std::to_string(round),
                                 EnvironmentStore, round);
                    s.SaveStore(Global, false, EnvironmentStore);
                }
            } catch (...) {
                code = 1;
            }
            ::_exit(code);
        }
        pids.push_back(pid);
    }
    for (pid_t pid : pids) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    platform::TRegistryFile reg(file);
    for (int child = 0; child < Children; ++child)
        EXPECT_EQ(reg.GetValueNames(Global + "\\CHILD" + std::to_string(child)).size(),
                  std::size_t(Rounds))
            << "child " << child;
}

// ---- size

TEST(RegistryExportSize, DeepKeysWriteNoBiggerThanTheyRead) {
    // One header 400 keys deep, 100 characters a name: 40 KB that used to write 8 MB (every
    // step of the path got a header of its own).
    std::string path = "HKEY_CURRENT_USER";
    for (int depth = 1; depth < 400; ++depth)
        path += "\\" + std::string(99, char('a' + depth % 26));
    const std::string deep =
        "Windows Registry Editor Version 5.00\n\n[" + path + "]\n\"v\"=\"1\"\n\n";
    // A header deeper than the registry allows is kept as a line, not made into keys.
    const std::string tooDeep =
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\X]\n[" + path + "\\" + path +
        "]\n\n";
    for (const std::string& text : {deep, tooDeep}) {
        TMemoryRegistry reg;
        ReadRegistryExport(text, reg);
        const std::string written = WriteRegistryExport(reg);
        EXPECT_EQ(written, text);
    }
}

} // namespace
