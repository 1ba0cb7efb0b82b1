// The buffers as the user edits them in the window: the edit mark and the question before edits
// are lost, the status bar's used size and CRC-32, the recent files and the folder last used.
#include "core/commands/FileCommandsFixture.h"

#include "settings/ISPSettings.h"

namespace zel::test {
namespace {

using enum TMemoryKind;

constexpr const char* Intel = ":020000000C945E\r\n:00000001FF\r\n"; // 0C 94 at 0

class BufferEditsTest : public FileCommandsTest {
protected:
    // A two-digit entry at `address` in the viewer, as the user types it.
    static void Type(THexWindow& viewer, std::uint32_t address, const char* digits) {
        viewer.SetCursor(address);
        for (const char* d = digits; *d; ++d)
            viewer.KeyPress(static_cast<std::uint8_t>(*d));
    }
    std::string Loaded(const char* name, std::string_view content, TMemoryKind memory) {
        const std::string path = Write(name, content);
        Open(path);
        Run(memory == Flash ? "LoadFlash" : "LoadEEPROM");
        return path;
    }
    TMenuItem& Item(std::string_view name) {
        TMenuItem* item = main.MainMenu.Find(name);
        if (!item)
            throw std::runtime_error("no menu entry " + std::string(name));
        return *item;
    }
    bool Asked() const { return !ui.Messages.empty(); }
};

TEST_F(BufferEditsTest, ViewerEditMarksTheCaptionUntilSaved) {
    MeasureWith([](std::string_view) { return 0; });
    const std::string path = Loaded("a.hex", Intel, Flash);
    EXPECT_EQ(main.Caption, "ZEL-ISP - Flash: " + path);

    // Storing the value a byte already has is no edit.
    Type(main.FlashViewer, 0x01, "94");
    Type(main.FlashViewer, 0x02, "");
    EXPECT_FALSE(FlashData().Modified);

    Type(main.FlashViewer, 0x10, "1f");
    EXPECT_EQ(FlashData().GetValue(0x10), 0x1F);
    EXPECT_TRUE(FlashData().Modified);
    EXPECT_EQ(main.Caption, "*ZEL-ISP - Flash: " + path);
    // Another page keeps the mark: the edits are still unsaved.
    main.UserChoosePage(main.Tabs.IndexOfName("StatusSheet"));
    EXPECT_TRUE(main.Caption.starts_with("*ZEL-ISP"));

    SaveAs(Path("out.hex"), ftIntelIntellex);
    Run("SaveFlash");
    EXPECT_FALSE(FlashData().Modified);
    EXPECT_TRUE(main.Caption.starts_with("ZEL-ISP"));
    EXPECT_FALSE(Asked());
}

TEST_F(BufferEditsTest, LoadingOverEditsAsksAndOnlyYesLoads) {
    const std::string first = Loaded("a.hex", Intel, Flash);
    const std::string second = Write("b.hex", ":02000000555554\r\n:00000001FF\r\n");
    Type(main.FlashViewer, 0x10, "1f");

    struct Case {
        const char* Name;
        std::function<void()> Start;
    };
    const Case cases[] = {
        {"Load",
         [&] {
             Open(second);
             Run("LoadFlash");
         }},
        {"Reload", [&] { Run("ReloadFlash"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ui.Messages.clear();
        c.Start(); // unanswered: the box's safe answer
        ASSERT_EQ(ui.Messages.size(), 1u);
        EXPECT_EQ(ui.Messages[0].Buttons, mbYes | mbNo);
        EXPECT_NE(ui.Messages[0].Text.find("The Flash buffer holds changes"), std::string::npos);
        EXPECT_EQ(FlashData().GetValue(0x10), 0x1F);
        EXPECT_TRUE(FlashData().Modified);
        ui.Answers.push_back(TModalResult::mrNo);
        c.Start();
        EXPECT_EQ(FlashData().GetValue(0x10), 0x1F);
    }
    ui.OpenAnswers.clear();

    // Edits of the other memory are not the load's business.
    Type(main.EEPROMViewer, 0x00, "12");
    FlashData().Modified = false;
    ui.Messages.clear();
    Run("ReloadFlash");
    EXPECT_FALSE(Asked());
    EXPECT_TRUE(EepromData().Modified);

    Type(main.FlashViewer, 0x10, "1e");
    ui.Answers.push_back(TModalResult::mrYes);
    Open(second);
    Run("LoadFlash");
    EXPECT_EQ(FlashData().GetValue(0), 0x55);
    EXPECT_EQ(FlashData().GetValue(0x10), 0xFF);
    EXPECT_FALSE(FlashData().Modified);
    EXPECT_EQ(FlashData().FileName, second);
    EXPECT_NE(first, second);
}

TEST_F(BufferEditsTest, ClosingWithEditsAsksDefaultNo) {
    Type(main.FlashViewer, 0x00, "12");
    Type(main.EEPROMViewer, 0x00, "34");
    TCloseAction action = TCloseAction::caFree;
    main.FormClose(action); // unanswered
    EXPECT_EQ(action, TCloseAction::caNone);
    EXPECT_FALSE(main.Closed());
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_NE(ui.Messages[0].Text.find("The Flash and EEPROM buffers hold"), std::string::npos);

    ui.Answers.push_back(TModalResult::mrYes);
    action = TCloseAction::caFree;
    main.FormClose(action);
    EXPECT_EQ(action, TCloseAction::caFree);
    EXPECT_TRUE(main.Closed());
}

TEST_F(BufferEditsTest, ClosingWithoutEditsDoesNotAsk) {
    Loaded("a.hex", Intel, Flash);
    TCloseAction action = TCloseAction::caFree;
    main.FormClose(action);
    EXPECT_EQ(action, TCloseAction::caFree);
    EXPECT_FALSE(Asked());
}

TEST_F(BufferEditsTest, StatusBarShowsUsedSizeAndCrc32OfThePageOnScreen) {
    main.UpdateActions();
    EXPECT_EQ(main.BufferSummary.Caption, "Flash: 0 bytes used, CRC-32 00000000");
    // "123456789" is the check text of CRC-32: CBF43926.
    Loaded("check.hex", ":090000003132333435363738391A\r\n:00000001FF\r\n", Flash);
    EXPECT_EQ(main.BufferSummary.Caption, "Flash: 9 bytes used, CRC-32 CBF43926");

    main.UserChoosePage(main.Tabs.IndexOfName("EEPROMTab"));
    EXPECT_EQ(main.BufferSummary.Caption, "EEPROM: 0 bytes used, CRC-32 00000000");
    // An edit shows at once; a byte past the used end lengthens it.
    Type(main.EEPROMViewer, 0x03, "00");
    EXPECT_EQ(main.BufferSummary.Caption, "EEPROM: 4 bytes used, CRC-32 D2FD1072");
    // A page without a memory keeps the memory last shown.
    main.UserChoosePage(main.Tabs.IndexOfName("StatusSheet"));
    EXPECT_TRUE(main.BufferSummary.Caption.starts_with("EEPROM: 4 bytes"));
    main.UserChoosePage(main.Tabs.IndexOfName("FlashTab"));
    EXPECT_EQ(main.BufferSummary.Caption, "Flash: 9 bytes used, CRC-32 CBF43926");
    Run("ClearFlash");
    EXPECT_EQ(main.BufferSummary.Caption, "Flash: 0 bytes used, CRC-32 00000000");
}

// A view without a status bar (the command-line program) gets no summary worked out; the
// edit mark still follows.
TEST_F(BufferEditsTest, NoSummaryForAViewWithoutStatusBar) {
    window.StatusBar = false;
    const std::string before = main.BufferSummary.Caption;
    Loaded("check.hex", ":090000003132333435363738391A\r\n:00000001FF\r\n", Flash);
    EXPECT_EQ(main.BufferSummary.Caption, before);
    EXPECT_EQ(main.BufferSummary.Caption.find("9 bytes"), std::string::npos);
    Type(main.FlashViewer, 0x10, "1f");
    EXPECT_TRUE(main.Caption.starts_with("*")) << main.Caption;
}

TEST_F(BufferEditsTest, StatusBarFollowsWritesThroughTheBuffersSpan) {
    Loaded("check.hex", ":090000003132333435363738391A\r\n:00000001FF\r\n", Flash);
    ASSERT_EQ(main.BufferSummary.Caption, "Flash: 9 bytes used, CRC-32 CBF43926");
    THexList& flash = main.CurrentProject->FlashBuffer;
    // Between commands: the next update sees it.
    flash.Values()[9] = 0x00;
    main.UpdateActions();
    EXPECT_EQ(main.BufferSummary.Caption, "Flash: 10 bytes used, CRC-32 00C49E49");
    // A span taken when an operation starts and written after an update within it.
    main.StartOp("writing");
    const std::span<std::uint8_t> values = flash.Values();
    main.UpdateActions();
    values[9] = 0xFF;
    main.EndOp("written");
    EXPECT_EQ(main.BufferSummary.Caption, "Flash: 9 bytes used, CRC-32 CBF43926");
}

TEST_F(BufferEditsTest, RecentFilesLoadWithoutDialogNewestFirst) {
    MeasureWith([](std::string_view) { return 0; });
    main.UpdateActions();
    EXPECT_FALSE(Item("RecentFiles1").IsEnabled());
    const std::string flash = Loaded("a&b.hex", Intel, Flash);
    const std::string eeprom = Loaded("e.hex", Intel, EEPROM);
    main.UpdateActions();
    EXPECT_TRUE(Item("RecentFiles1").IsEnabled());
    EXPECT_EQ(Item("RecentFile1").Caption, "&1 EEPROM: " + eeprom);
    EXPECT_EQ(Item("RecentFile2").Caption, "&2 Flash: " + Path("a&&b.hex"));
    EXPECT_TRUE(Item("RecentFile2").IsVisible());
    EXPECT_FALSE(Item("RecentFile3").IsVisible());

    FlashData().Clear();
    const std::size_t dialogs = ui.OpenRequests.size();
    main.UserClick(Item("RecentFile2"));
    EXPECT_EQ(ui.OpenRequests.size(), dialogs);
    EXPECT_EQ(FlashData().GetValue(1), 0x94);
    EXPECT_EQ(FlashData().FileName, flash);
    EXPECT_EQ(Item("RecentFile1").Caption, "&1 Flash: " + Path("a&&b.hex"));

    // A file that is gone leaves the list with a failure line; the buffer stays as it is.
    std::filesystem::remove(eeprom);
    EepromData().SetValue(0, 0x42);
    main.UserClick(Item("RecentFile2"));
    EXPECT_TRUE(Failed());
    EXPECT_EQ(LastLine().rfind("EEPROM File Load: File not found (" + eeprom + ")", 0), 0u);
    EXPECT_EQ(EepromData().GetValue(0), 0x42);
    EXPECT_FALSE(Item("RecentFile2").IsVisible());

    main.UserClick(Item("ClearRecentFiles1"));
    EXPECT_FALSE(Item("RecentFiles1").IsEnabled());
    EXPECT_FALSE(Item("RecentFile1").IsVisible());
}

TEST_F(BufferEditsTest, RecentFilesKeepEightOnceEachAndOutliveTheRun) {
    TRecentFiles& recent = files->Recent();
    for (int i = 0; i < 10; ++i)
        recent.Add(Flash, "/f" + std::to_string(i));
    recent.Add(Flash, "/f5");  // again: to the front, once
    recent.Add(EEPROM, "/f5"); // the same file for the other memory is another entry
    std::vector<TRecentFile> entries = recent.Entries();
    ASSERT_EQ(entries.size(), TRecentFiles::MaxFiles);
    EXPECT_EQ(entries[0], (TRecentFile{EEPROM, "/f5"}));
    EXPECT_EQ(entries[1], (TRecentFile{Flash, "/f5"}));
    EXPECT_EQ(entries[2], (TRecentFile{Flash, "/f9"}));
    EXPECT_EQ(entries.back(), (TRecentFile{Flash, "/f3"}));

    recent.SetLastFolderOf("/work/boards/blink.hex");
    main.AppSettings->SaveStore(EnvironmentRegistryPath, false, EnvironmentStore);
    TISPSettings next(&context.Registry());
    next.LoadStore(EnvironmentRegistryPath, false, EnvironmentStore);
    EXPECT_EQ(TRecentFiles(next).Entries(), entries);
    EXPECT_EQ(TRecentFiles(next).LastFolder(), "/work/boards");
}

TEST_F(BufferEditsTest, DialogsOpenInTheFolderLastUsed) {
    std::filesystem::create_directories(folder / "sub");
    const std::string path = Write("sub/a.hex", Intel);
    Open(path);
    Run("LoadEEPROM");
    // Flash has no file yet: its dialog opens in that folder; the save dialog too.
    Run("LoadFlash");
    ASSERT_EQ(ui.OpenRequests.size(), 2u);
    EXPECT_EQ(ui.OpenRequests[1].InitialDir, (folder / "sub").string());
    EXPECT_EQ(ui.OpenRequests[1].FileName, "");
    Run("SaveFlash");
    ASSERT_EQ(ui.SaveRequests.size(), 1u);
    EXPECT_EQ(ui.SaveRequests[0].InitialDir, (folder / "sub").string());
    // A buffer with a file opens on that file.
    Run("LoadEEPROM");
    EXPECT_EQ(ui.OpenRequests[2].FileName, path);
}

TEST_F(BufferEditsTest, CharacterColumnChoiceIsStoredAndRead) {
    main.UpdateActions();
    EXPECT_TRUE(Action("ViewCharsOem").Checked);
    EXPECT_FALSE(Action("ViewCharsAscii").Checked);
    TMenuItem* ascii = main.MainMenu.FindPath({"&View", "C&haracters", "Printable &ASCII"});
    ASSERT_NE(ascii, nullptr);
    main.UserClick(*ascii);
    EXPECT_EQ(main.FlashViewer.CharSet(), THexCharSet::Ascii);
    EXPECT_EQ(main.EEPROMViewer.CharSet(), THexCharSet::Ascii);
    EXPECT_TRUE(Action("ViewCharsAscii").Checked);
    EXPECT_EQ(main.AppSettings->GetSetting("VIEWER", "CHARACTERS", "").AsString(), "ASCII");

    main.SetCharacterSet(THexCharSet::Oem, false);
    main.LoadViewerSettings();
    EXPECT_EQ(main.CharacterSet(), THexCharSet::Ascii);
    main.AppSettings->PutSetting("VIEWER", "CHARACTERS", EnvironmentStore, "nonsense");
    main.LoadViewerSettings();
    EXPECT_EQ(main.CharacterSet(), THexCharSet::Oem);
}

} // namespace
} // namespace zel::test
