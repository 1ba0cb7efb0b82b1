// Projects through the real main window on the session's built-in simulator: a set-up made in
// the window's own dialogs is saved as a project, loaded into a fresh window with a fresh
// configuration folder and found there whole; a project named on the program's command line
// is loaded at the end of the start-up; and an old project is imported from a registry export
// through the stored-configuration chooser. Boxes and file dialogs are answered by the test's
// UI service, the dialogs are the real views.
#include "app/MainForm.h"
#include "buffers/HexList.h"
#include "commands/MainCommands.h"
#include "common/AnsweringUIService.h"
#include "common/QtApplicationEnvironment.h"
#include "fuses/BaseFuseFrame.h"
#include "gui/QtMessagePump.h"
#include "gui/app/MainWindow.h"
#include "gui/app/MainWindowViews.h"
#include "gui/tools/SerialNumberView.h"
#include "session/Session.h"
#include "session/SessionOptions.h"
#include "tools/AutoProgramOptions.h"
#include "tools/Calibration.h"
#include "tools/SerialNumbers.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace zel::gui {
namespace {

namespace fs = std::filesystem;

const auto* const environment = ::testing::AddGlobalTestEnvironment(
    new test::TQtApplicationEnvironment("test_gui_project_window"));

fs::path MakeFolder(const char* stem) {
    std::string pattern = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    EXPECT_NE(::mkdtemp(pattern.data()), nullptr);
    return pattern;
}

// A folder of the test's own, removed at the end.
struct TFolder {
    fs::path Path = MakeFolder("zel-project-window");
    ~TFolder() {
        std::error_code ec;
        fs::remove_all(Path, ec);
    }
};

// The settings file of one window's session goes to a folder of its own.
class ScopedConfigHome {
public:
    ScopedConfigHome() {
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            old_ = old;
        ::setenv("XDG_CONFIG_HOME", folder_.Path.c_str(), 1);
    }
    ~ScopedConfigHome() {
        if (old_)
            ::setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
    const fs::path& Folder() const { return folder_.Path; }

private:
    TFolder folder_;
    std::optional<std::string> old_;
};

AnsweringUIService WindowViews() {
    AnsweringUIService ui;
    RegisterWindowDialogs(ui);
    return ui;
}

// The window program as main() puts it together: the session on a simulated ATmega8, the
// window, its views and the serial-number window, shown and started.
class TWindowRun {
public:
    // firstArgument: what the program's command line starts with (PROJECT=FILE), if anything.
    explicit TWindowRun(const std::string& startDevice, const std::string& firstArgument = {})
        : session_(session::ParseSessionOptions(Arguments(startDevice, firstArgument)), Ui,
                   config_.Folder().string(), "1.0.0"),
          window_(session_.Main()) {
        InstallQtMessagePump(session_.Context().MessagePump);
        Ui.SetParent(&window_);
        const TUserEntry entry = [this](const std::function<void()>& input,
                                        std::string_view sender) {
            Main().Dispatch(input, sender);
        };
        Ui.SetUserEntry(entry);
        views_ = std::make_unique<MainWindowViews>(window_);
        serialNumbers_ = std::make_unique<SerialNumberView>(
            session_.Window().Commands.Tools.SerialNumberForm, entry, &window_);
        window_.show();
        Started = QTest::qWaitFor([this] { return Main().StatusLog.Items.size() >= 2 && Idle(); });
    }
    ~TWindowRun() {
        serialNumbers_.reset();
        views_.reset();
        Ui.SetParent(nullptr);
        Ui.SetUserEntry({});
    }

    TMain& Main() { return session_.Main(); }
    TMainCommands& Commands() { return session_.Commands(); }
    MainWindow& Window() { return window_; }
    QWidget& SerialWindow() { return *serialNumbers_; }
    bool Idle() { return !Main().Busy; }

    template <class W> W* Find(QWidget& in, const char* name) {
        W* w = in.findChild<W*>(name);
        if (!w)
            ADD_FAILURE() << "no widget " << name;
        return w;
    }
    // A menu entry clicked as the user does: only an enabled entry does anything.
    void Click(const char* name) {
        QAction* entry = window_.menuBar()->findChild<QAction*>(name);
        ASSERT_NE(entry, nullptr) << name;
        ASSERT_TRUE(entry->isEnabled()) << name;
        entry->trigger();
        ASSERT_TRUE(QTest::qWaitFor([this] { return Idle(); }));
    }
    bool MenuEnabled(const char* name) {
        QAction* entry = window_.menuBar()->findChild<QAction*>(name);
        return entry && entry->isEnabled();
    }
    // An item picked in a combo box of the window (as the user's choice in its list).
    void Choose(const char* name, int index) {
        auto* combo = Find<QComboBox>(window_, name);
        ASSERT_NE(combo, nullptr);
        ASSERT_LT(index, combo->count()) << name;
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    QString Label(const char* name) {
        auto* label = Find<QLabel>(window_, name);
        return label ? label->text() : QString();
    }
    std::string LastLine() {
        const auto& lines = Main().StatusLog.Items;
        return lines.empty() ? std::string() : lines.back();
    }
    bool HasLine(const std::string& start) {
        for (const std::string& line : Main().StatusLog.Items)
            if (line.rfind(start, 0) == 0)
                return true;
        return false;
    }
    const THexList& Flash() { return Main().CurrentProject->FlashBuffer; }
    const THexList& Eeprom() { return Main().CurrentProject->EEPROMBuffer; }

    AnsweringUIService Ui = WindowViews();
    bool Started = false;

private:
    static std::vector<std::string> Arguments(const std::string& device, const std::string& first) {
        std::vector<std::string> args = {"--simulate=chip=ATmega8", "--device", device};
        if (!first.empty())
            args.insert(args.begin(), first);
        return args;
    }

    ScopedConfigHome config_;
    session::TSession session_;
    MainWindow window_;
    std::unique_ptr<MainWindowViews> views_;
    std::unique_ptr<SerialNumberView> serialNumbers_;
};

std::vector<std::uint8_t> Bytes(const THexList& buffer) {
    return {buffer.Values().begin(), buffer.Values().end()};
}

void Type(QLineEdit* edit, const char* text) {
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

QList<QRadioButton*> Buttons(QWidget& in, const char* group) {
    auto* box = in.findChild<QGroupBox*>(group);
    return box ? box->findChildren<QRadioButton*>() : QList<QRadioButton*>{};
}

// What a project carries, as the window shows and holds it.
struct TSetUp {
    std::string Hardware, Device, FlashFile, EepromFile;
    std::vector<std::uint8_t> FlashBytes, EepromBytes;
    QString LowFuse, HighFuse, LockBits;
    std::uint8_t Lock = 0;
    TSerialNumberSettings Serial;
    TCalibrationSettings Calibration;
    TAutoProgramOptions Steps;
    friend bool operator==(const TSetUp&, const TSetUp&) = default;
};

TSetUp SetUpOf(TWindowRun& run) {
    TSetUp s;
    TMain& main = run.Main();
    s.Hardware = main.CurrentProgrammer->HardwareName;
    s.Device = main.CurrentProject->Device()->Name;
    s.FlashFile = run.Flash().FileName;
    s.EepromFile = run.Eeprom().FileName;
    s.FlashBytes = Bytes(run.Flash());
    s.EepromBytes = Bytes(run.Eeprom());
    s.LowFuse = run.Label("LowValueLab");
    s.HighFuse = run.Label("HighValueLab");
    s.LockBits = run.Label("LockValueLab");
    s.Lock = main.FuseFrame->GetLockBits();
    s.Serial = run.Commands().Tools.SerialNumberForm.Settings();
    s.Calibration = run.Commands().Tools.StoredCalibration();
    s.Steps.Load(*main.AppSettings);
    return s;
}

void PrintTo(const TSetUp& s, std::ostream* os) {
    *os << s.Hardware << " / " << s.Device << " / " << s.FlashFile << " / " << s.EepromFile << " / "
        << s.LowFuse.toStdString() << " / " << s.HighFuse.toStdString() << " / "
        << s.LockBits.toStdString() << " / serial " << s.Serial.Serial << " mode " << s.Serial.Mode
        << " at " << s.Serial.Location << " / calibration " << s.Calibration.Located << " at "
        << s.Calibration.Location;
}

TEST(ProjectWindow, SetUpSavedInOneWindowIsWholeInAFreshOne) {
    TFolder files;
    const fs::path eepromFile = files.Path / "Line data.hex";
    std::ofstream(eepromFile) << ":040000001122334452\n:00000001FF\n";
    const fs::path project = files.Path / "Job.prj";

    TSetUp saved;
    {
        TWindowRun run("ATmega8");
        ASSERT_TRUE(run.Started);
        // The program files through File, Load.
        run.Ui.Script.OpenAnswers.push_back(TFileDialogResult{ZEL_BLINK_HEX, 1});
        run.Click("LoadFlash1");
        run.Ui.Script.OpenAnswers.push_back(TFileDialogResult{eepromFile.string(), 1});
        run.Click("LoadEEPROM1");
        const std::vector<std::uint8_t> eepromAsLoaded = Bytes(run.Eeprom());

        // The last clock source and the strongest lock in the fuse frame.
        run.Click("ViewFuses1");
        auto* clock = run.Find<QComboBox>(run.Window(), "ClockSource");
        ASSERT_NE(clock, nullptr);
        run.Choose("ClockSource", clock->count() - 1);
        auto* lock = run.Find<QComboBox>(run.Window(), "LB");
        ASSERT_NE(lock, nullptr);
        run.Choose("LB", lock->count() - 1);
        ASSERT_NE(run.Label("LowValueLab"), "Fuses=0xE1");
        ASSERT_NE(run.Main().FuseFrame->GetLockBits(), 0xFF);

        // Serial numbers in EEPROM, 3 bytes, from 3E8 at 1F0.
        run.Click("SerialNumbers1");
        QWidget& serial = run.SerialWindow();
        ASSERT_TRUE(serial.isVisible());
        Buttons(serial, "rgSerialNumMode").at(2)->click();
        Buttons(serial, "rgSerialNumSize").at(1)->click();
        Type(serial.findChild<QLineEdit*>("heCurrentSerial"), "3E8");
        Type(serial.findChild<QLineEdit*>("heSerialLocation"), "1F0");
        serial.findChild<QPushButton*>("OKButton")->click();

        // The calibration byte at the end of a custom EEPROM range.
        run.Ui.DialogSteps.push_back([](QDialog& dialog) {
            dialog.findChild<QRadioButton*>("Choice4")->click();
            Type(dialog.findChild<QLineEdit*>("Location"), "1EF");
            dialog.findChild<QPushButton*>("OKButton")->click();
        });
        run.Click("calibrc1");

        // Auto program: erase, program and verify both memories.
        run.Ui.DialogSteps.push_back([](QDialog& dialog) {
            auto* steps = dialog.findChild<QListWidget*>("StepList");
            for (int step :
                 {apEraseDevice, apProgramFlash, apVerifyFlash, apProgramEEPROM, apVerifyEEPROM})
                steps->item(step)->setCheckState(Qt::Checked);
            dialog.findChild<QPushButton*>("OKButton")->click();
        });
        run.Click("AutoProgramOptions1");
        EXPECT_EQ(run.Ui.Dialogs, (std::vector<std::string>{"CalibrationView", "AutoProgramView"}));

        saved = SetUpOf(run);
        // The copied calibration bytes are in the buffer, not in the file the project names.
        saved.EepromBytes = eepromAsLoaded;
        EXPECT_EQ(saved.Serial.Mode, snEEPROM);
        EXPECT_EQ(saved.Serial.Size, sn3Byte);
        EXPECT_EQ(saved.Serial.Serial, 0x3E8u);
        EXPECT_EQ(saved.Serial.Location, 0x1F0);
        EXPECT_EQ(saved.Calibration, (TCalibrationSettings{ckCustomEEPROM, 0x1EF}));
        EXPECT_TRUE(saved.Steps.Checked[apVerifyEEPROM]);

        run.Ui.Script.SaveAnswers.push_back(TFileDialogResult{project.string(), 1});
        run.Click("SaveWorkspace1");
        EXPECT_EQ(run.LastLine(), "Workspace Saved successfully - 00:00");
        EXPECT_TRUE(run.Ui.Script.Messages.empty()) << run.Ui.Script.Messages.front().Text;
        run.Window().close();
    }

    // Another machine: a fresh configuration that starts on another device.
    TWindowRun run("AT90S8515");
    ASSERT_TRUE(run.Started);
    ASSERT_EQ(run.Main().CurrentProject->Device()->Name, "AT90S8515");
    run.Ui.Script.OpenAnswers.push_back(TFileDialogResult{project.string(), 1});
    run.Click("LoadWorkSpace1");
    EXPECT_EQ(run.LastLine(), "Workspace loaded successfully - 00:00");
    EXPECT_TRUE(run.HasLine("ISP Initialized; Detected Device: ATmega8"));
    EXPECT_FALSE(run.HasLine("Flash file changed since"));
    run.Click("ViewFuses1");
    EXPECT_EQ(SetUpOf(run), saved);
    EXPECT_EQ(run.Find<QComboBox>(run.Window(), "DeviceSelector")->currentText(), "ATmega8");
    EXPECT_TRUE(run.Window().windowTitle().endsWith("blink.hex"))
        << run.Window().windowTitle().toStdString();
    // The serial-number window shows the project's numbers.
    run.Click("SerialNumbers1");
    QWidget& serial = run.SerialWindow();
    EXPECT_TRUE(Buttons(serial, "rgSerialNumMode").at(2)->isChecked());
    EXPECT_EQ(serial.findChild<QLineEdit*>("heCurrentSerial")->text(), "3E8");
    EXPECT_EQ(serial.findChild<QLineEdit*>("heSerialLocation")->text(), "1F0");

    // F5 runs the project's steps on the chip.
    run.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
    QTest::keyClick(&run.Window(), Qt::Key_F5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.Main().DevicesProgrammed == 1 && run.Idle(); }));
    EXPECT_TRUE(run.HasLine("EEPROM: Verify Complete"));
    EXPECT_EQ(run.LastLine(), "Auto Program: Complete (1 devices programmed this session - 00:00");
    EXPECT_TRUE(run.Ui.Script.Messages.empty()) << run.Ui.Script.Messages.front().Text;
}

// The window program started with a project: it is loaded at the end of the start-up; a
// missing one ends the start-up with its line.
TEST(ProjectWindow, ProjectOnTheCommandLineIsLoadedAtStartUp) {
    TFolder files;
    const fs::path project = files.Path / "Line.prj";
    std::ofstream(project) << "[CONFIG]\nHARDWARE=AVR ZEL ISP (LPT)\nDEVICE=ATmega8\nFLASHFILE="
                           << ZEL_BLINK_HEX << "\nLOCKBITS=11111100\n[PROJECT]\nVersion=2\n";
    {
        TWindowRun run("AT90S8515", "project=" + project.string());
        ASSERT_TRUE(run.Started);
        ASSERT_TRUE(QTest::qWaitFor([&] { return run.HasLine("Workspace loaded successfully"); }));
        EXPECT_EQ(run.Main().CurrentProject->Device()->Name, "ATmega8");
        EXPECT_EQ(run.Flash().FileName, ZEL_BLINK_HEX);
        EXPECT_EQ(run.Main().FuseFrame->GetLockBits(), 0xFC);
        EXPECT_EQ(run.Main().WorkspaceFile, project.string());
    }
    TWindowRun missing("AT90S8515", "PROJECT=" + (files.Path / "none.prj").string());
    ASSERT_TRUE(missing.Started);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return missing.HasLine("Project file specified in commandline not found"); }));
    EXPECT_EQ(missing.Main().CurrentProject->Device()->Name, "AT90S8515");
}

TEST(ProjectWindow, OldProjectIsImportedFromARegistryExport) {
    TFolder files;
    // As regedit writes it: UTF-16LE with its byte-order mark, CR LF.
    std::string path = ZEL_BLINK_HEX;
    std::string escaped;
    for (char c : path)
        escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    const std::string text =
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Zorva\\QUORIX\\PROJECTS\\Line 4\\CONFIG]\r\n"
        "\"DEVICE\"=\"ATmega8\"\r\n"
        "\"HARDWARE\"=\"AVR ZEL ISP (LPT)\"\r\n"
        "\"FLASHFILE\"=\"" +
        escaped + "\"\r\n\"LOCKBITS\"=\"11111100\"\r\n";
    std::string utf16 = "\xFF\xFE";
    for (char c : text) {
        utf16 += c;
        utf16 += '\0';
    }
    const fs::path reg = files.Path / "old.reg";
    std::ofstream(reg, std::ios::binary) << utf16;

    TWindowRun run("AT90S8515");
    ASSERT_TRUE(run.Started);
    ASSERT_TRUE(run.MenuEnabled("ImportOldProjects1"));
    run.Ui.Script.OpenAnswers.push_back(TFileDialogResult{reg.string(), 1});
    QStringList before, after;
    run.Ui.DialogSteps.push_back([&](QDialog& dialog) {
        auto* list = dialog.findChild<QListWidget*>("lbselect");
        for (int i = 0; i < list->count(); ++i)
            before << list->item(i)->text();
        QTest::mouseClick(dialog.findChild<QPushButton*>("ImportButton"), Qt::LeftButton);
        for (int i = 0; i < list->count(); ++i)
            after << list->item(i)->text();
        const QPoint at = list->visualItemRect(list->item(0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    });
    run.Click("ImportOldProjects1");
    EXPECT_EQ(run.Ui.Dialogs, std::vector<std::string>{"LoadConfigView"});
    EXPECT_TRUE(before.isEmpty());
    EXPECT_EQ(after, QStringList{"Line 4"});
    EXPECT_EQ(run.LastLine(), "Workspace loaded successfully - 00:00");
    EXPECT_EQ(run.Main().WorkspaceFile, "Software\\Zorva\\QUORIX\\PROJECTS\\Line 4");
    EXPECT_EQ(run.Main().CurrentProject->Device()->Name, "ATmega8");
    EXPECT_EQ(run.Flash().FileName, ZEL_BLINK_HEX);
    EXPECT_GT(run.Flash().UsedLength(), 0u);
    EXPECT_EQ(run.Main().FuseFrame->GetLockBits(), 0xFC);
    EXPECT_TRUE(run.Ui.Script.Messages.empty()) << run.Ui.Script.Messages.front().Text;
}

} // namespace
} // namespace zel::gui
