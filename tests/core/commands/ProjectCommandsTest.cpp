// Projects through the window's commands on the simulated board: save and load, the
// command line's project, pinned program files, the version 1 numbering, devices without
// EEPROM, and the import of old projects kept as registry keys.
#include "CommandsFixture.h"

#include "base/WholeFile.h"
#include "commands/FileMenuCommands.h"
#include "commands/ProjectCommands.h"
#include "fuses/BaseFuseFrame.h"
#include "settings/IniFile.h"
#include "settings/RegistryExport.h"
#include "tools/Calibration.h"

#include <cstdio>
#include <fstream>

namespace zel::test {
namespace {

// Intel HEX of bytes from address 0, 16 to a record.
std::string IntelHex(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    char buf[16];
    for (std::size_t at = 0; at < bytes.size(); at += 16) {
        const std::size_t n = std::min<std::size_t>(16, bytes.size() - at);
        unsigned sum = unsigned(n) + ((at >> 8) & 0xFF) + (at & 0xFF);
        std::snprintf(buf, sizeof buf, ":%02X%04X00", unsigned(n), unsigned(at));
        text += buf;
        for (std::size_t i = 0; i < n; ++i) {
            std::snprintf(buf, sizeof buf, "%02X", bytes[at + i]);
            text += buf;
            sum += bytes[at + i];
        }
        std::snprintf(buf, sizeof buf, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
        text += buf;
    }
    return text + ":00000001FF\n";
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TFileDialogResult Chosen(const std::filesystem::path& path) {
    return TFileDialogResult{path.string(), 1};
}

class ProjectCommandsTest : public CommandsTest {
protected:
    ~ProjectCommandsTest() override { Drop(); }

    void Drop() {
        projects.reset();
        files.reset();
        commands.reset();
        main.reset();
    }
    // The window model's groups: start-up and device commands, File commands, projects.
    void CreateAll(std::vector<std::string> commandLine = {},
                   const TDeviceList* catalogue = nullptr) {
        Create(std::move(commandLine), catalogue);
        files = AttachFileCommands(*main);
        projects = std::make_unique<TProjectCommands>(*main, *commands, *files);
        projects->Attach();
    }
    void StartAll(const std::string& device, const std::string& chip = {}) {
        Board(chip.empty() ? device : chip);
        StoreEnvironment(device, Lpt);
        CreateAll();
        Start();
    }
    // A fresh configuration folder: nothing of the last run survives but the files.
    void FreshStart(const std::string& device, const std::string& chip = {}) {
        Drop();
        registry.Clear();
        StartAll(device, chip);
    }

    void Save(const std::filesystem::path& path) {
        ui.SaveAnswers.push_back(Chosen(path));
        Run("SaveWorkspace");
    }
    void Load(const std::filesystem::path& path) {
        ui.OpenAnswers.push_back(Chosen(path));
        Run("LoadWorkSpace");
    }
    TISPSettings& Settings() { return *main->AppSettings; }
    std::string Setting(const char* section, const char* ident) {
        return Settings().GetSetting(section, ident, "<none>").AsString();
    }
    bool HasLine(std::string_view text) const {
        for (const std::string& line : Lines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::string DeviceName() const { return main->CurrentProject->Device()->Name; }

    std::unique_ptr<TFileMenuCommands> files;
    std::unique_ptr<TProjectCommands> projects;
};

// Everything a project carries, set in one window and found again in a fresh one.
TEST_F(ProjectCommandsTest, RoundTripRestoresTheWholeSetUp) {
    const auto flash = folder / "Job Flash.hex";
    const auto eeprom = folder / "Job.eep";
    WriteFile(flash, IntelHex({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x01, 0x02}));
    WriteFile(eeprom, IntelHex({0xA1, 0xB2, 0xC3}));
    StartAll("ATmega8");

    ui.OpenAnswers.push_back(Chosen(flash));
    Run("LoadFlash");
    ui.OpenAnswers.push_back(Chosen(eeprom));
    Run("LoadEEPROM");
    TBaseFuseForm& frame = *main->FuseFrame;
    frame.ShowLowFuses("10100001");
    frame.ShowHighFuses("11001001");
    frame.ShowLockBits("11111100");
    TSerialNumberSettings serial;
    serial.Mode = snEEPROM;
    serial.Size = sn3Byte;
    serial.Serial = 0x123456;
    serial.Location = 0x40;
    commands->Tools.SerialNumberForm.SetSettings(serial);
    TCalibrationSettings calibration;
    calibration.Located = 2;
    calibration.Location = 0x1FF;
    calibration.Store(Settings());
    // The auto-program options dialog's OK: the current numbering, Version 2.
    for (int step = 0; step < 13; ++step)
        Settings().PutSetting("AUTOPROGRAM", std::to_string(step), EnvironmentStore, step % 3 == 0);
    Settings().PutSetting("PROJECT", "Version", EnvironmentStore, 2);

    const auto project = folder / "Job.prj";
    const std::size_t before = Lines().size();
    Save(project);
    EXPECT_EQ(LinesFrom(before).front(), "Saving Workspace");
    EXPECT_EQ(LastLine(), "Workspace Saved successfully - 00:00");
    EXPECT_EQ(main->WorkspaceFile, project.string());
    EXPECT_EQ(Setting("ENVIRONMENT", "LASTPROJECT"), project.string());
    const std::vector<std::uint8_t> flashBytes(Flash().Values().begin(), Flash().Values().end());
    const std::vector<std::uint8_t> eepromBytes(Eeprom().Values().begin(), Eeprom().Values().end());

    FreshStart("AT90S8515");
    ASSERT_EQ(DeviceName(), "AT90S8515");
    Load(project);
    EXPECT_EQ(LastLine(), "Workspace loaded successfully - 00:00");
    EXPECT_TRUE(HasLine("ISP Initialized; Detected Device: AT90S8515")); // the board's chip
    EXPECT_TRUE(HasLine("Project Load Complete"));
    EXPECT_EQ(main->WorkspaceFile, project.string());
    EXPECT_EQ(DeviceName(), "ATmega8");
    EXPECT_EQ(main->CurrentProgrammer->HardwareName, Lpt);
    EXPECT_EQ(main->DeviceSelector.Text(), "ATmega8");
    EXPECT_EQ(std::vector<std::uint8_t>(Flash().Values().begin(), Flash().Values().end()),
              flashBytes);
    EXPECT_EQ(std::vector<std::uint8_t>(Eeprom().Values().begin(), Eeprom().Values().end()),
              eepromBytes);
    EXPECT_EQ(Flash().FileName, flash.string());
    EXPECT_EQ(Eeprom().FileName, eeprom.string());
    EXPECT_EQ(main->FuseFrame->GetLowFuses(), "10100001");
    EXPECT_EQ(main->FuseFrame->GetHighFuses(), "11001001");
    EXPECT_EQ(ByteToBits(main->FuseFrame->GetLockBits()), "11111100");
    EXPECT_EQ(commands->Tools.SerialNumberForm.Settings(), serial);
    EXPECT_EQ(commands->Tools.StoredCalibration(), calibration);
    for (int step = 0; step < 13; ++step)
        EXPECT_EQ(Settings().GetSetting("AUTOPROGRAM", std::to_string(step), "").AsBoolean(),
                  step % 3 == 0)
            << step;
    // The options belong to the environment again, as after the dialog's OK.
    for (const TSetting& entry : Settings().Entries()) {
        if (entry.Section == "AUTOPROGRAM" || entry.Section == "PROJECT") {
            EXPECT_EQ(entry.Store, EnvironmentStore) << entry.Section << "/" << entry.Ident;
        }
    }
    EXPECT_EQ(Setting("PROJECT", "Version"), "2");
    // Reload works on the project's files.
    EXPECT_TRUE(Enabled("ReloadFlash"));
    EXPECT_TRUE(Enabled("ReloadEEPROM"));
}

TEST_F(ProjectCommandsTest, DialogsAndCancel) {
    StartAll("ATmega8");
    const std::size_t before = Lines().size();
    ui.OpenAnswers.push_back(std::nullopt);
    Run("LoadWorkSpace");
    ui.SaveAnswers.push_back(std::nullopt);
    Run("SaveWorkspace");
    EXPECT_EQ(Lines().size(), before);
    ASSERT_EQ(ui.OpenRequests.size(), 1u);
    ASSERT_EQ(ui.SaveRequests.size(), 1u);
    for (const TFileDialogRequest& r : {ui.OpenRequests[0], ui.SaveRequests[0]}) {
        EXPECT_EQ(r.Filter, "Project File (*.prj)|*.prj");
        EXPECT_EQ(r.DefaultExt, "prj");
    }
    EXPECT_TRUE(main->WorkspaceFile.empty());
}

// A file without Version numbers the auto-program steps the old way; a save writes them in
// the current numbering under Version 2.
TEST_F(ProjectCommandsTest, Version1NumberingIsTranslatedBySave) {
    const auto old = folder / "Old.prj";
    // Version 1: 0 reload, 1 read EEPROM, 2 erase, 3 program Flash, 9 increment serial,
    // 10 copy calibration, 11 run.
    WriteFile(old, "[CONFIG]\nDEVICE=ATmega8\nHARDWARE=AVR ZEL ISP (LPT)\n[AUTOPROGRAM]\n"
                   "0=True\n1=True\n2=False\n3=True\n4=False\n5=False\n6=False\n7=False\n"
                   "8=False\n9=True\n10=True\n11=True\n");
    StartAll("ATmega8");
    Load(old);
    EXPECT_EQ(Setting("PROJECT", "Version"), "1");
    EXPECT_EQ(Setting("AUTOPROGRAM", "1"), "True"); // held in the old numbering until saved

    const auto saved = folder / "Saved.prj";
    Save(saved);
    ASSERT_EQ(LastLine(), "Workspace Saved successfully - 00:00");
    TIniFile file(saved.string());
    EXPECT_EQ(file.ReadString("PROJECT", "Version", ""), "2");
    const char* expected[13] = {"True",  "False", "True",  "False", "True",  "True", "True",
                                "False", "False", "False", "False", "False", "True"};
    for (int step = 0; step < 13; ++step)
        EXPECT_EQ(file.ReadString("AUTOPROGRAM", std::to_string(step), "<none>"), expected[step])
            << "step " << step;
    // Loading the saved file again reads the same steps.
    Load(saved);
    for (int step = 0; step < 13; ++step)
        EXPECT_EQ(Setting("AUTOPROGRAM", std::to_string(step).c_str()), expected[step]) << step;
}

TEST_F(ProjectCommandsTest, UnknownSectionsAndIdentsAreWrittenBack) {
    const auto path = folder / "Extra.prj";
    WriteFile(path, "[CONFIG]\nDEVICE=ATmega8\nHARDWARE=AVR ZEL ISP (LPT)\nNOTE=keep me\n"
                    "[Production]\nLine=3\n");
    StartAll("ATmega8");
    Load(path);
    Save(path);
    TIniFile file(path.string());
    EXPECT_EQ(file.ReadString("CONFIG", "NOTE", ""), "keep me");
    EXPECT_EQ(file.ReadString("Production", "Line", ""), "3");
    EXPECT_EQ(file.ReadString("PROJECT", "Version", ""), "2");
}

// A catalogue of two devices that differ only in their EEPROM.
struct TEepromCatalogue {
    TDeviceList List;
    TEepromCatalogue() {
        for (const auto& [name, eeprom] : {std::pair{"TESTNOEE", 0}, std::pair{"TESTEE", 128}}) {
            std::vector<std::unique_ptr<TDeviceOptions>> options;
            options.push_back(std::make_unique<TDeviceOptions>(
                4, dcWriteLockBits, nullptr,
                std::make_unique<TLockBits>("11111UT1", "11111111", "ACE0XX??", "", "11111111"),
                nullptr, nullptr, TTimings(30, 9, 9)));
            auto device = std::make_unique<TDevice>(name, 4, 0, 2048, eeprom, std::move(options));
            const std::string_view signature[] = {"1E91F0"};
            device->AddSignatures(signature);
            List.AddDevice(std::move(device));
        }
    }
};

TEST_F(ProjectCommandsTest, DeviceWithoutEepromKeepsTheOldBufferAndTheStoredName) {
    TEepromCatalogue catalogue;
    const auto first = folder / "first.eep";
    const auto second = folder / "second.eep";
    WriteFile(first, IntelHex({0x5A, 0x5B}));
    WriteFile(second, IntelHex({0x01, 0x01}));
    const auto withEeprom = folder / "WithEeprom.prj";
    const auto without = folder / "Without.prj";
    WriteFile(withEeprom, "[CONFIG]\nDEVICE=TESTEE\nEEPROMFILE=" + first.string() + "\n");
    WriteFile(without, "[CONFIG]\nDEVICE=TESTNOEE\nEEPROMFILE=" + second.string() + "\n");

    Board(catalogue.List.DeviceAt(0));
    StoreEnvironment("TESTEE", Lpt);
    CreateAll({}, &catalogue.List);
    Start();
    Load(withEeprom);
    ASSERT_EQ(Eeprom().GetValue(0), 0x5A);
    Load(without);
    EXPECT_EQ(DeviceName(), "TESTNOEE");
    EXPECT_EQ(Eeprom().GetValue(0), 0x5A) << "the old EEPROM buffer stays";
    EXPECT_EQ(Eeprom().FileName, first.string());
    EXPECT_FALSE(HasLine("second.eep"));

    // The save does not write the buffer's name, but the value the load put stays.
    const auto saved = folder / "Saved.prj";
    Save(saved);
    EXPECT_EQ(TIniFile(saved.string()).ReadString("CONFIG", "EEPROMFILE", ""), second.string());

    // Without an earlier value nothing is written.
    Drop();
    registry.Clear();
    StoreEnvironment("TESTNOEE", Lpt);
    CreateAll({}, &catalogue.List);
    Start();
    const auto plain = folder / "Plain.prj";
    Save(plain);
    ASSERT_EQ(LastLine(), "Workspace Saved successfully - 00:00");
    EXPECT_FALSE(TIniFile(plain.string()).ValueExists("CONFIG", "EEPROMFILE"));
}

TEST_F(ProjectCommandsTest, CommandLineProjectInAnyLetterCase) {
    const auto path = folder / "Line Job.prj";
    WriteFile(path, "[CONFIG]\nDEVICE=ATmega8\nHARDWARE=AVR ZEL ISP (LPT)\nLOCKBITS=11111100\n");
    for (const std::string keyword : {"PROJECT=", "project=", "Project="}) {
        Drop();
        Board("ATmega8");
        StoreEnvironment("AT90S8515", Lpt);
        CreateAll({keyword + path.string()});
        Start();
        EXPECT_EQ(LastLine(), "Workspace loaded successfully - 00:00") << keyword;
        EXPECT_EQ(main->WorkspaceFile, path.string()) << keyword;
        EXPECT_EQ(DeviceName(), "ATmega8") << keyword;
        EXPECT_EQ(ByteToBits(main->FuseFrame->GetLockBits()), "11111100") << keyword;
    }
    // The path as given: the same name in other letters is another file.
    Drop();
    CreateAll({"project=" + (folder / "line job.prj").string()});
    Start();
    EXPECT_EQ(LastLine(), "Project file specified in commandline not found");
    EXPECT_TRUE(main->WorkspaceFile.empty());
}

TEST_F(ProjectCommandsTest, ChangedProgramFileIsReported) {
    const auto flash = folder / "app.hex";
    WriteFile(flash, IntelHex({1, 2, 3, 4}));
    StartAll("ATmega8");
    ui.OpenAnswers.push_back(Chosen(flash));
    Run("LoadFlash");
    const auto project = folder / "Pinned.prj";
    Save(project);
    TIniFile saved(project.string());
    EXPECT_TRUE(saved.ValueExists("PINNEDFILES", "FLASHFILE"));

    // Unchanged: no line.
    Load(project);
    EXPECT_FALSE(HasLine("changed since"));
    // Changed: said on its own line, and the load goes on with the file as it is now.
    WriteFile(flash, IntelHex({1, 2, 3, 5}));
    std::size_t before = Lines().size();
    Load(project);
    const std::string line = "Flash file changed since the project was saved: " + flash.string();
    EXPECT_TRUE(HasLine(line));
    EXPECT_EQ(LastLine(), "Workspace loaded successfully - 00:00");
    EXPECT_EQ(Flash().GetValue(3), 5);

    // Batch mode without --accept-changed-files: the load fails before the device switch.
    projects->RefuseChangedFiles = true;
    main->CurrentProject->FlashBuffer.Clear();
    before = Lines().size();
    Load(project);
    EXPECT_EQ(LastLine(), line);
    EXPECT_TRUE(main->StatusFailed());
    EXPECT_EQ(Flash().GetValue(3), 0xFF);
    for (const std::string& l : LinesFrom(before))
        EXPECT_EQ(l.find("Workspace loaded"), std::string::npos) << l;

    // A project from before pins loads as it always did.
    WriteFile(project, "[CONFIG]\nDEVICE=ATmega8\nFLASHFILE=" + flash.string() + "\n");
    Load(project);
    EXPECT_EQ(LastLine(), "Workspace loaded successfully - 00:00");
}

TEST_F(ProjectCommandsTest, UnknownDeviceOrHardwareIsToldBeforeTheFallback) {
    StartAll("ATmega8");
    struct Case {
        std::string config;
        std::string line;
    };
    const std::string first = DeviceCatalogue().FirstDevice(4)->Name;
    for (const Case& c : {
             Case{"DEVICE=ATmega999\nHARDWARE=AVR ZEL ISP (LPT)\n",
                  "Project device \"ATmega999\" is not known for AVR ZEL ISP (LPT): " + first +
                      " is selected instead"},
             Case{"DEVICE=ATmega8\nHARDWARE=Parallel Thing\n",
                  "Project hardware \"Parallel Thing\" is not known: AVR ZEL ISP (LPT) is "
                  "selected instead"},
         }) {
        const auto path = folder / "Odd.prj";
        WriteFile(path, "[CONFIG]\n" + c.config);
        const std::size_t before = Lines().size();
        Load(path);
        const auto lines = LinesFrom(before);
        const auto told = std::find(lines.begin(), lines.end(), c.line);
        ASSERT_NE(told, lines.end()) << c.config;
        const auto switched = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.starts_with("Attempting to switch");
        });
        EXPECT_LT(told, switched) << c.config;
    }
}

TEST_F(ProjectCommandsTest, FailedWriteIsAFailureLineAndTheOldFileStays) {
    StartAll("ATmega8");
    const auto project = folder / "Keep.prj";
    WriteFile(project, "[CONFIG]\nDEVICE=AT90S8515\n");
    // A folder where the temporary file must go cannot be written: the target's folder is a
    // file here.
    const auto blocked = folder / "Keep.prj" / "inner.prj";
    Save(blocked);
    EXPECT_TRUE(main->StatusFailed());
    EXPECT_NE(LastLine().find(blocked.string()), std::string::npos) << LastLine();
    EXPECT_FALSE(HasLine("Workspace Saved successfully"));
    EXPECT_TRUE(main->WorkspaceFile.empty());
    EXPECT_EQ(ReadFile(project), "[CONFIG]\nDEVICE=AT90S8515\n");
    // The options are where they were: the environment's.
    Settings().PutSetting("AUTOPROGRAM", "0", EnvironmentStore, true);
    Save(blocked);
    for (const TSetting& entry : Settings().Entries()) {
        if (entry.Section == "AUTOPROGRAM") {
            EXPECT_EQ(entry.Store, EnvironmentStore);
        }
    }
}

// ---- import of old projects

class ImportTest : public ProjectCommandsTest {
protected:
    static constexpr const char* Root2 = "Software\\quindo\\QUORIX\\PROJECTS\\";
    static constexpr const char* Root5 = "Software\\Zorva\\QUORIX\\PROJECTS\\";
    void StoredProject(const std::string& root, const std::string& name, const std::string& device,
                       const std::string& flash = {}) {
        const std::string key = root + name + "\\CONFIG";
        registry.WriteString(key, "DEVICE", device);
        registry.WriteString(key, "HARDWARE", Lpt);
        if (!flash.empty())
            registry.WriteString(key, "FLASHFILE", flash);
    }
    // The chooser's answer: select the entry at index, then OK.
    void Pick(int index) {
        ui.OnForm<TLoadConfigForm>([index](TLoadConfigForm& form) {
            form.lbselectClick(index);
            form.OKButtonClick();
            return form.ModalResult;
        });
    }
    void Import() { main->UserClick(*main->MainMenu.Find("ImportOldProjects1")); }
};

// A window without the chooser's view keeps the import disabled instead of failing on it.
TEST_F(ImportTest, DisabledWhereTheChooserHasNoView) {
    StartAll("ATmega8");
    TMenuItem& import = *main->MainMenu.Find("ImportOldProjects1");
    main->UpdateActions();
    EXPECT_TRUE(import.Enabled);
    ui.WithoutView.emplace_back(typeid(TLoadConfigForm));
    main->UpdateActions();
    EXPECT_FALSE(import.Enabled);
}

TEST_F(ImportTest, TwoRootsWithTheSameNameEachLoadTheirOwnKey) {
    StoredProject(Root2, "Job", "AT90S8515");
    StoredProject(Root5, "Job", "ATmega16");
    StartAll("ATmega8");
    ui.OnForm<TLoadConfigForm>([](TLoadConfigForm& form) {
        EXPECT_EQ(form.Caption, "Load Configuration");
        EXPECT_EQ(form.lbselect.Items, (std::vector<std::string>{"Job", "Job"}));
        EXPECT_EQ(form.Paths(), (std::vector<std::string>{std::string(Root2) + "Job",
                                                          std::string(Root5) + "Job"}));
        form.lbselectClick(1);
        form.lbselectDblClick();
        return form.ModalResult;
    });
    Import();
    EXPECT_EQ(DeviceName(), "ATmega16");
    EXPECT_EQ(main->WorkspaceFile, std::string(Root5) + "Job");
    EXPECT_EQ(LastLine(), "Workspace loaded successfully - 00:00");
    EXPECT_EQ(Lines()[Lines().size() - 2], "Project Load Complete - 00:00");

    // Deleting one leaves the other.
    ui.OnForm<TLoadConfigForm>([](TLoadConfigForm& form) {
        form.lbselectClick(0);
        form.DeleteButtonClick();
        EXPECT_EQ(form.lbselect.Items, std::vector<std::string>{"Job"});
        form.lbselectClick(0);
        form.OKButtonClick();
        return form.ModalResult;
    });
    Import();
    EXPECT_FALSE(registry.KeyExists(std::string(Root2) + "Job"));
    EXPECT_TRUE(registry.KeyExists(std::string(Root5) + "Job"));
    EXPECT_EQ(DeviceName(), "ATmega16");
}

TEST_F(ImportTest, TextFilesLoadSilentlyBinaryFilesAreRefused) {
    const auto hex = folder / "old.hex";
    const auto bin = folder / "old.bin";
    WriteFile(hex, IntelHex({0x11, 0x22}));
    WriteFile(bin, std::string("\x11\x22\x33", 3));
    StoredProject(Root2, "Hex", "ATmega8", hex.string());
    StoredProject(Root2, "Bin", "ATmega8", bin.string());
    StartAll("ATmega8");

    Pick(0); // "Hex" (sub-keys keep the order they were made in)
    Import();
    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_EQ(Flash().GetValue(1), 0x22);
    EXPECT_FALSE(HasLine("old.hex"));

    Pick(1); // "Bin"
    Import();
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, "Flash: Could not open " + bin.string());
    EXPECT_EQ(ui.Messages[0].Type, TMsgDlgType::mtError);
    EXPECT_EQ(Flash().GetValue(0), 0xFF);
}

TEST_F(ImportTest, CancelDoesNothing) {
    StoredProject(Root2, "Job", "AT90S8515");
    StartAll("ATmega8");
    const std::size_t before = Lines().size();
    Import(); // the chooser is cancelled (no answer scripted)
    EXPECT_EQ(Lines().size(), before);
    EXPECT_EQ(DeviceName(), "ATmega8");
}

TEST_F(ImportTest, RegistryExportFileIsReadThenListed) {
    // As regedit writes it: UTF-16LE with its byte-order mark, CR LF.
    const std::string text =
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Zorva\\MELDRA\\PROJECTS\\Line 4\\CONFIG]\r\n"
        "\"DEVICE\"=\"ATmega16\"\r\n\"HARDWARE\"=\"AVR ZEL ISP (LPT)\"\r\n";
    std::string utf16 = "\xFF\xFE";
    for (char c : text) {
        utf16 += c;
        utf16 += '\0';
    }
    const auto reg = folder / "old.reg";
    WriteFile(reg, utf16);
    StartAll("ATmega8");
    std::vector<std::string> imported;
    projects->ImportRegistryExport = [&](const std::string& path) {
        imported.push_back(path);
        const auto content = ReadWholeFile(path);
        if (!content)
            return false;
        ReadRegistryExport(*content, registry);
        return true;
    };
    ui.OpenAnswers.push_back(Chosen(reg));
    ui.OnForm<TLoadConfigForm>([](TLoadConfigForm& form) {
        EXPECT_TRUE(form.lbselect.Items.empty());
        EXPECT_TRUE(form.ImportButton.Enabled);
        form.ImportButtonClick();
        EXPECT_EQ(form.lbselect.Items, std::vector<std::string>{"Line 4"});
        form.lbselectClick(0);
        form.OKButtonClick();
        return form.ModalResult;
    });
    Import();
    EXPECT_EQ(imported, std::vector<std::string>{reg.string()});
    EXPECT_EQ(DeviceName(), "ATmega16");
}

// ---- the chooser's rules

TEST(LoadConfigForm, EnableRulesInBothModes) {
    TMemoryRegistry registry;
    registry.WriteString("Software\\quindo\\MELDRA\\PROJECTS\\A\\CONFIG", "DEVICE", "x");
    TScriptedUIService ui;
    TLoadConfigForm form(ui, registry);
    std::string value = "initial";
    ui.OnForm<TLoadConfigForm>([](TLoadConfigForm& f) {
        EXPECT_EQ(f.Caption, "Save Configuration");
        EXPECT_FALSE(f.Edit.ReadOnly);
        EXPECT_EQ(f.Edit.Text, "initial");
        EXPECT_TRUE(f.OKButton.Enabled);
        EXPECT_FALSE(f.DeleteButton.Enabled);
        EXPECT_FALSE(f.ImportButton.Enabled); // no importer given
        f.EditChange("");
        EXPECT_FALSE(f.OKButton.Enabled);
        f.OKButtonClick();
        EXPECT_EQ(f.ModalResult, TModalResult::mrNone);
        f.lbselectClick(0);
        EXPECT_EQ(f.Edit.Text, "A");
        EXPECT_TRUE(f.DeleteButton.Enabled);
        f.EditChange("New name");
        f.OKButtonClick();
        return f.ModalResult;
    });
    ASSERT_TRUE(form.ChooseConfiguration(OldProjectRoots(), TConfigurationMode::Save, value));
    EXPECT_EQ(value, "New name");

    ui.OnForm<TLoadConfigForm>([](TLoadConfigForm& f) {
        EXPECT_TRUE(f.Edit.ReadOnly);
        EXPECT_TRUE(f.Edit.Text.empty());
        EXPECT_FALSE(f.OKButton.Enabled);
        f.EditChange("typed"); // read-only in load mode
        EXPECT_TRUE(f.Edit.Text.empty());
        f.lbselectDblClick(); // nothing selected: no OK
        EXPECT_EQ(f.ModalResult, TModalResult::mrNone);
        f.lbselectClick(0);
        EXPECT_TRUE(f.OKButton.Enabled);
        f.CancelButtonClick();
        return f.ModalResult;
    });
    EXPECT_FALSE(form.ChooseConfiguration(OldProjectRoots(), TConfigurationMode::Load, value));
}

} // namespace
} // namespace zel::test
