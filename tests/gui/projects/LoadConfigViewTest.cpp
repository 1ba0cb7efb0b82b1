// The stored-configuration chooser through its Qt view on the offscreen platform: the list,
// the edit line and the buttons worked with the mouse and keys as a user would.
#include "gui/projects/LoadConfigView.h"
#include "base/WholeFile.h"
#include "common/AnsweringUIService.h"
#include "common/QtApplicationEnvironment.h"
#include "common/TempFolder.h"
#include "projects/LoadConfigForm.h"
#include "settings/MemoryRegistry.h"
#include "settings/RegistryExport.h"

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace zel {
namespace {

const auto* const environment =
    testing::AddGlobalTestEnvironment(new test::TQtApplicationEnvironment("test_gui_projects"));

std::string Root(std::size_t index) {
    return std::string(OldProjectRoots()[index]);
}

// What the dialog shows at one moment.
struct TShown {
    QString Title;
    QStringList Names;
    QString Edit;
    bool ReadOnly = false;
    bool Ok = false, Delete = false, Import = false;
};

TShown Shown(QDialog& dialog) {
    TShown shown;
    shown.Title = dialog.windowTitle();
    auto* list = dialog.findChild<QListWidget*>("lbselect");
    for (int i = 0; i < list->count(); ++i)
        shown.Names << list->item(i)->text();
    auto* edit = dialog.findChild<QLineEdit*>("Edit");
    shown.Edit = edit->text();
    shown.ReadOnly = edit->isReadOnly();
    shown.Ok = dialog.findChild<QPushButton*>("OKButton")->isEnabled();
    shown.Delete = dialog.findChild<QPushButton*>("DeleteButton")->isEnabled();
    shown.Import = dialog.findChild<QPushButton*>("ImportButton")->isEnabled();
    return shown;
}

void ClickRow(QDialog& dialog, int row, bool twice = false) {
    auto* list = dialog.findChild<QListWidget*>("lbselect");
    const QPoint at = list->visualItemRect(list->item(row)).center();
    // The window system's double click: a click, then the double-click event.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    if (twice)
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

class LoadConfigViewTest : public ::testing::Test {
protected:
    LoadConfigViewTest() { gui::RegisterProjectViews(ui); }
    void Stored(std::size_t root, const std::string& name) {
        registry.WriteString(Root(root) + name + "\\CONFIG", "DEVICE", "ATmega8");
    }
    gui::AnsweringUIService ui;
    TMemoryRegistry registry;
    TLoadConfigForm form{ui, registry};
};

TEST_F(LoadConfigViewTest, LoadModeSelectsDeletesAndDoubleClicks) {
    Stored(0, "Alpha");
    Stored(1, "Alpha");
    Stored(4, "Beta");
    TShown opened, clicked, deleted;
    ui.DialogSteps.push_back([&](QDialog& dialog) {
        opened = Shown(dialog);
        ClickRow(dialog, 0);
        clicked = Shown(dialog);
        QTest::mouseClick(dialog.findChild<QPushButton*>("DeleteButton"), Qt::LeftButton);
        deleted = Shown(dialog);
        ClickRow(dialog, 1, true);
    });
    std::string value;
    ASSERT_TRUE(form.ChooseConfiguration(OldProjectRoots(), TConfigurationMode::Load, value));
    EXPECT_EQ(ui.Dialogs, std::vector<std::string>{"LoadConfigView"});
    EXPECT_EQ(opened.Title, "Load Configuration");
    EXPECT_EQ(opened.Names, (QStringList{"Alpha", "Alpha", "Beta"}));
    EXPECT_TRUE(opened.ReadOnly);
    EXPECT_TRUE(opened.Edit.isEmpty());
    EXPECT_FALSE(opened.Ok);
    EXPECT_FALSE(opened.Delete);
    EXPECT_FALSE(opened.Import); // no importer given

    EXPECT_EQ(clicked.Edit, "Alpha");
    EXPECT_TRUE(clicked.Ok);
    EXPECT_TRUE(clicked.Delete);

    // The first root's key is gone with everything under it; the other "Alpha" stays.
    EXPECT_EQ(deleted.Names, (QStringList{"Alpha", "Beta"}));
    EXPECT_FALSE(deleted.Ok);
    EXPECT_FALSE(deleted.Delete);
    EXPECT_FALSE(registry.KeyExists(Root(0) + "Alpha"));
    EXPECT_TRUE(registry.KeyExists(Root(1) + "Alpha"));

    EXPECT_EQ(value, Root(4) + "Beta");
}

TEST_F(LoadConfigViewTest, SaveModeTakesTheTypedNameAndEscapeCancels) {
    Stored(2, "Line 1");
    TShown opened, emptied;
    ui.DialogSteps.push_back([&](QDialog& dialog) {
        opened = Shown(dialog);
        auto* edit = dialog.findChild<QLineEdit*>("Edit");
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        emptied = Shown(dialog);
        QTest::keyClick(edit, Qt::Key_Return); // OK is disabled: the dialog stays
        QTest::keyClicks(edit, "Line 2");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    std::string value = "Proposed";
    ASSERT_TRUE(form.ChooseConfiguration(OldProjectRoots(), TConfigurationMode::Save, value));
    EXPECT_EQ(opened.Title, "Save Configuration");
    EXPECT_EQ(opened.Names, QStringList{"Line 1"});
    EXPECT_FALSE(opened.ReadOnly);
    EXPECT_EQ(opened.Edit, "Proposed");
    EXPECT_TRUE(opened.Ok);
    EXPECT_FALSE(emptied.Ok);
    EXPECT_EQ(value, "Line 2");

    ui.DialogSteps.push_back([](QDialog& dialog) {
        ClickRow(dialog, 0);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    value = "kept";
    EXPECT_FALSE(form.ChooseConfiguration(OldProjectRoots(), TConfigurationMode::Load, value));
    EXPECT_EQ(value, "kept");
    EXPECT_EQ(ui.Dialogs.size(), 2u);
}

TEST_F(LoadConfigViewTest, ImportReadsAnExportFileAndListsItsProjects) {
    test::TTempFolder folder;
    // An ANSI export as the older regedit writes it.
    const std::string reg = (folder.Path() / "old.reg").string();
    std::ofstream(reg, std::ios::binary)
        << "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Zorva\\QUORIX\\PROJECTS\\Line 7\\CONFIG]"
           "\r\n\"DEVICE\"=\"ATmega16\"\r\n";
    form.ImportRegistryExport = [this](const std::string& path) {
        const auto content = ReadWholeFile(path);
        if (!content)
            return false;
        ReadRegistryExport(*content, registry);
        return true;
    };
    ui.Script.OpenAnswers.push_back(TFileDialogResult{reg, 1});
    ui.Script.OpenAnswers.push_back(TFileDialogResult{(folder.Path() / "none.reg").string(), 1});
    TShown opened, imported, failed;
    ui.DialogSteps.push_back([&](QDialog& dialog) {
        opened = Shown(dialog);
        auto* import = dialog.findChild<QPushButton*>("ImportButton");
        QTest::mouseClick(import, Qt::LeftButton);
        imported = Shown(dialog);
        QTest::mouseClick(import, Qt::LeftButton); // a file that is not there
        failed = Shown(dialog);
        ClickRow(dialog, 0, true);
    });
    std::string value;
    ASSERT_TRUE(form.ChooseConfiguration(OldProjectRoots(), TConfigurationMode::Load, value));
    EXPECT_TRUE(opened.Names.isEmpty());
    EXPECT_TRUE(opened.Import);
    EXPECT_EQ(imported.Names, QStringList{"Line 7"});
    EXPECT_EQ(failed.Names, QStringList{"Line 7"});
    ASSERT_EQ(ui.Script.OpenRequests.size(), 2u);
    EXPECT_EQ(ui.Script.OpenRequests[0].DefaultExt, "reg");
    ASSERT_EQ(ui.Script.Messages.size(), 1u);
    EXPECT_EQ(ui.Script.Messages[0].Text,
              "Could not read the registry export file " + (folder.Path() / "none.reg").string());
    EXPECT_EQ(value, Root(4) + "Line 7");
    EXPECT_EQ(registry.ReadString(value + "\\CONFIG", "DEVICE"),
              std::optional<std::string>("ATmega16"));
}

} // namespace
} // namespace zel
