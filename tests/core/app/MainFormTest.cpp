// The window's view-model: menus and their update rules, caption, pages, close and exit,
// help, readme and about.
#include "base/isperrors.h"
#include "core/app/AppFixture.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <typeindex>

namespace zel::test {
namespace {

using Window = AppTest;

struct MenuCase {
    std::vector<std::string_view> path;
    const char* shortCut;
    const char* action; // bound action, "" for none
};

class MenuTable : public AppTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuTable, EntryHasItsCaptionShortcutAndAction) {
    const auto& c = GetParam();
    std::vector<TMenuItem>* level = &main_.MainMenu.Items;
    TMenuItem* item = nullptr;
    for (auto caption : c.path) {
        item = nullptr;
        for (auto& candidate : *level)
            if (candidate.DisplayCaption() == caption)
                item = &candidate;
        ASSERT_NE(item, nullptr) << caption;
        level = &item->Items;
    }
    EXPECT_EQ(item->DisplayShortCut(), c.shortCut);
    EXPECT_EQ(item->Action ? item->Action->Name : std::string(), c.action);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MenuTable,
    ::testing::Values(
        MenuCase{{"&File", "&Load", "&Flash..."}, "Ctrl+O", "LoadFlash"},
        MenuCase{{"&File", "&Load", "&EEPROM..."}, "Ctrl+Alt+O", "LoadEEPROM"},
        MenuCase{{"&File", "&Reload", "&Flash"}, "Ctrl+R", "ReloadFlash"},
        MenuCase{{"&File", "&Reload", "&EEPROM"}, "Ctrl+Alt+R", "ReloadEEPROM"},
        MenuCase{{"&File", "&Import old QUORIX projects"}, "", ""},
        MenuCase{{"&File", "Sa&ve Project Settings"}, "", "SaveWorkspace"},
        MenuCase{{"&File", "E&xit"}, "", ""},
        MenuCase{{"&Device", "Copy RC &Calibration Byte"}, "", "calibrc"},
        MenuCase{{"&Device", "&Program", "&Flash"}, "Ctrl+Alt+F6", "ProgramFlash"},
        MenuCase{{"&Device", "&Program", "&EEPROM"}, "Ctrl+Alt+F7", "ProgramEEPROM"},
        MenuCase{{"&Device", "&Read", "&Flash"}, "Ctrl+F6", "ReadFlash"},
        MenuCase{{"&Device", "&Read", "RC &Calibration Byte"}, "", "ReadCal"},
        MenuCase{{"&Device", "&Verify", "&EEPROM"}, "F7", "Verifyeeprom"},
        MenuCase{{"&Device", "R&un"}, "F9", "DeviceRun"},
        MenuCase{{"&Device", "&Auto Program"}, "F5", "AutoProgram"},
        MenuCase{{"&Device", "Auto Program &Options..."}, "", ""},
        MenuCase{{"&View", "&Setup"}, "", "ProgrammerOptions"},
        MenuCase{{"&View", "CRC &Checksums"}, "", "ViewCheckSum"},
        MenuCase{{"&View", "&Flash"}, "F10", "ViewFlash"},
        MenuCase{{"&View", "Fuses && &Lockbits"}, "F12", "ViewFuses"},
        MenuCase{{"Serial &Numbers"}, "", ""},
        MenuCase{{"&Support", "&Generate Test Files", "Generate &Paged Test File"}, "", "PageFile"},
        MenuCase{{"&Support", "&Build Tools", "&Copy device list to clipboard."}, "", ""},
        MenuCase{{"&Support", "&Test Routines", "&Programming"}, "", ""},
        MenuCase{{"&Help", "Help &Topics"}, "F1", ""},
        MenuCase{{"&Help", "&Readme"}, "", "ViewReadMe"},
        MenuCase{{"&Help", "&Firmware Update"}, "", "FirmwareUpdate"},
        MenuCase{{"&Help", "&About"}, "", ""}));

TEST_F(Window, TopLevelMenusInOrderWithSupportHidden) {
    std::vector<std::string> captions;
    for (const auto& item : main_.MainMenu.Items)
        captions.push_back(item.DisplayCaption());
    EXPECT_EQ(captions, (std::vector<std::string>{"&File", "&Device", "&View", "Serial &Numbers",
                                                  "&Support", "&Help"}));
    EXPECT_FALSE(Menu({"&Support"}).IsVisible());
    EXPECT_FALSE(Menu({"&View", "Pop up &Warnings"}).IsChecked());
    EXPECT_TRUE(Menu({"&View", "Hardware &Diagnostics"}).IsChecked());
    EXPECT_TRUE(Menu({"&View", "Hardware &Diagnostics"}).IsCheckable());
}

// The letter after a single '&' (none: 0), lower case.
char Mnemonic(std::string_view caption) {
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        if (caption[i + 1] != '&')
            return static_cast<char>(std::tolower(static_cast<unsigned char>(caption[i + 1])));
        ++i; // "&&" is a plain ampersand
    }
    return 0;
}

// Every menu the window has, the menu bar and the pop-ups included: each entry has a
// mnemonic, and no two entries of one menu share one, so Alt and a letter always reach
// exactly one entry.
void CheckMnemonics(const std::vector<TMenuItem>& items, const std::string& where) {
    std::map<char, std::string> seen;
    for (const TMenuItem& item : items) {
        const std::string caption = item.DisplayCaption();
        if (item.Separator || caption.empty()) // an empty slot (recent files) gets "&1" ...
            continue;
        const char letter = Mnemonic(caption);
        EXPECT_NE(letter, 0) << where << ": \"" << caption << "\" has no mnemonic";
        if (letter != 0) {
            auto [at, fresh] = seen.emplace(letter, caption);
            EXPECT_TRUE(fresh) << where << ": \"" << caption << "\" and \"" << at->second
                               << "\" share '" << letter << "'";
        }
        if (!item.Items.empty())
            CheckMnemonics(item.Items, where + " > " + StripAccelerator(caption));
    }
}

TEST_F(Window, EveryMenuHasUniqueMnemonics) {
    CheckMnemonics(main_.MainMenu.Items, "menu bar");
    CheckMnemonics(main_.FlashPopup.Items, "Flash pop-up");
    CheckMnemonics(main_.EEPROMPopup.Items, "EEPROM pop-up");
    CheckMnemonics(main_.StatusPopup.Items, "status pop-up");
}

// Ctrl+Alt+F-keys switch the console on Linux: the menus show the twin that reaches the
// window. Other shortcuts are shown as they are.
TEST_F(Window, MenusShowTheShortcutsThatWorkHere) {
    EXPECT_EQ(TMain::ShownShortCut(Menu({"&Device", "&Program", "&Flash"})), "Ctrl+Shift+F6");
    EXPECT_EQ(TMain::ShownShortCut(Menu({"&Device", "&Program", "&EEPROM"})), "Ctrl+Shift+F7");
    EXPECT_EQ(TMain::ShownShortCut(Menu({"&Device", "&Read", "&Flash"})), "Ctrl+F6");
    EXPECT_EQ(TMain::ShownShortCut(Menu({"&File", "&Load", "&EEPROM..."})), "Ctrl+Alt+O");
    EXPECT_EQ(TMain::ShownShortCut(*main_.FlashPopup.Find("FlashPopupProgramFlash")),
              "Ctrl+Shift+F6");
}

// A sub-menu is enabled exactly while one of its visible entries is; the menu bar's menus
// always open.
TEST_F(Window, SubMenusWithoutAnEnabledEntryAreDisabled) {
    main_.UpdateActions();
    EXPECT_FALSE(Menu({"&Device", "&Program"}).IsEnabled()); // no programmer: nothing to do
    EXPECT_FALSE(Menu({"&Help", "&Online"}).IsEnabled());    // no addresses
    EXPECT_TRUE(Menu({"&Device"}).IsEnabled());
    EXPECT_TRUE(Menu({"&File", "&Load"}).IsEnabled() ==
                (Menu({"&File", "&Load", "&Flash..."}).IsEnabled() ||
                 Menu({"&File", "&Load", "&EEPROM..."}).IsEnabled()));

    Wire("ProgramEEPROM", [] {});
    GiveProgrammer();
    main_.UpdateActions();
    EXPECT_TRUE(Menu({"&Device", "&Program"}).IsEnabled());
    main_.HomePageUrl = "https://example.org/";
    main_.UpdateActions();
    EXPECT_TRUE(Menu({"&Help", "&Online"}).IsEnabled());
    main_.StartOp("Erase: Erasing Device"); // busy: the rule turns it off again
    EXPECT_FALSE(Menu({"&Device", "&Program"}).IsEnabled());
}

// Hovering an entry shows its hint in the hint line; leaving gives the line back.
TEST_F(Window, MenuHintsTakeTheHintLineWhileHovered) {
    main_.StartOp("x", "the operation's hint");
    main_.EndOp("y");
    main_.MenuHint("Program devices Flash memory area");
    EXPECT_EQ(main_.HintLine(), "Program devices Flash memory area");
    EXPECT_EQ(main_.HintLabel.Caption, "HINT: the operation's hint");
    main_.MenuHint("");
    EXPECT_EQ(main_.HintLine(), "HINT: the operation's hint");
}

TEST_F(Window, CommandsThatAreNotThereStayDisabledEvenWithAProgrammer) {
    GiveProgrammer();
    main_.UpdateActions();
    for (auto name : {"LoadFlash", "SaveEEPROM", "DeviceErase", "ProgramFlash", "ReadFuses",
                      "AutoProgram", "ProgrammerOptions", "FirmwareUpdate", "ViewCheckSum"})
        EXPECT_FALSE(main_.Actions[name].Enabled) << name;
    EXPECT_FALSE(Menu({"Serial &Numbers"}).IsEnabled());
    EXPECT_FALSE(Menu({"&File", "&Import old QUORIX projects"}).IsEnabled());
    EXPECT_FALSE(Menu({"&Device", "Auto Program &Options..."}).IsEnabled());
    // Clicking a disabled entry runs nothing and leaves no line.
    main_.UserClick(Menu({"&Device", "&Erase"}));
    EXPECT_TRUE(main_.StatusLog.Items.empty());
    EXPECT_TRUE(Menu({"&File", "E&xit"}).IsEnabled());
    EXPECT_TRUE(Menu({"&Help", "&About"}).IsEnabled());
}

TEST_F(Window, UpdateRulesFollowBusyAndTheProgrammer) {
    int runs = 0;
    TAction& erase = Wire("DeviceErase", [&] {
        ++runs;
        main_.StartOp("Erase: Erasing Device");
        main_.EndOp("Erase: Complete", " ");
    });
    main_.UpdateActions();
    EXPECT_FALSE(erase.Enabled); // no programmer yet
    GiveProgrammer();
    main_.UpdateActions();
    EXPECT_TRUE(erase.Enabled);

    bool seen = false;
    view_.OnPump = [&] {
        if (!main_.Busy || seen)
            return;
        seen = true;
        // While busy: commands off, cancelling on, the shortcut of a second command ignored.
        EXPECT_FALSE(erase.Enabled);
        EXPECT_TRUE(main_.Actions["ResetIt"].Enabled);
        main_.UserExecute(erase);
    };
    main_.UserExecute(erase);
    EXPECT_TRUE(seen);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(erase.Enabled);
    EXPECT_FALSE(main_.Actions["ResetIt"].Enabled);
}

TEST_F(Window, ToolBarButtonsFollowTheirActions) {
    // Setup runs ProgrammerOptions, Reset runs ResetIt: each is enabled only while its action
    // is, and never while the button itself is off.
    main_.UpdateActions();
    EXPECT_FALSE(main_.ResetButton.IsEnabled()); // no programmer options command yet
    EXPECT_FALSE(main_.Reset.IsEnabled());       // no reset command, nothing running
    int options = 0;
    Wire("ProgrammerOptions", [&] { ++options; });
    main_.ResetCommand = [] {};
    GiveProgrammer();
    main_.UpdateActions();
    EXPECT_TRUE(main_.ResetButton.IsEnabled());
    EXPECT_TRUE(main_.Reset.IsEnabled());
    main_.UserClick(main_.ResetButton);
    EXPECT_EQ(options, 1);

    bool seen = false;
    view_.OnPump = [&] {
        if (!main_.Busy || seen)
            return;
        seen = true;
        // While busy the selectors and Setup are off; Reset (the cancel request) stays on.
        EXPECT_FALSE(main_.ResetButton.IsEnabled());
        EXPECT_TRUE(main_.Reset.IsEnabled());
    };
    main_.UserExecute(Wire("DeviceErase", [&] {
        main_.StartOp("Erase: Erasing Device");
        main_.EndOp("Erase: Complete", " ");
    }));
    EXPECT_TRUE(seen);
    main_.ResetButton.Enabled = false; // the button's own state still counts
    EXPECT_FALSE(main_.ResetButton.IsEnabled());
}

TEST_F(Window, KeysOfTheWindowWithTheirConsoleFreeTwins) {
    std::map<std::string, std::string> bound; // key -> action or entry name
    for (const TKeyBinding& key : main_.KeyBindings()) {
        ASSERT_NE(!key.Action, !key.Item) << key.Keys; // exactly one target
        const auto [at, fresh] =
            bound.emplace(key.Keys, key.Action ? key.Action->Name : key.Item->Name);
        EXPECT_TRUE(fresh) << key.Keys << " bound twice";
    }
    const std::pair<const char*, const char*> expected[] = {
        {"Ctrl+Alt+F6", "ProgramFlash"},  {"Ctrl+Shift+F6", "ProgramFlash"},
        {"Ctrl+Alt+F7", "ProgramEEPROM"}, {"Ctrl+Shift+F7", "ProgramEEPROM"},
        {"Ctrl+F6", "ReadFlash"},         {"F6", "VerifyFlash"},
        {"Ctrl+Alt+O", "LoadEEPROM"},     {"F1", "HelpTopics1"},
    };
    for (const auto& [keys, name] : expected)
        EXPECT_EQ(bound[keys], name) << keys;
    // Only Ctrl+Alt+function keys get a twin: Ctrl+Alt+O and Ctrl+F6 do not.
    EXPECT_FALSE(bound.contains("Ctrl+Shift+O"));
    EXPECT_FALSE(bound.contains("Ctrl+Shift+6"));
    for (const auto& [keys, name] : bound) {
        if (keys.starts_with("Ctrl+Shift+F")) {
            const auto original = bound.find("Ctrl+Alt+F" + keys.substr(12));
            ASSERT_NE(original, bound.end()) << keys;
            EXPECT_EQ(original->second, name) << keys;
        }
    }

    // A key runs its action through the update rule, like the menu entry.
    int runs = 0;
    Wire("ProgramFlash", [&] { ++runs; });
    const auto keys = main_.KeyBindings();
    const auto twin = std::find_if(keys.begin(), keys.end(),
                                   [](const TKeyBinding& k) { return k.Keys == "Ctrl+Shift+F6"; });
    ASSERT_NE(twin, keys.end());
    main_.UserKey(*twin);
    EXPECT_EQ(runs, 0); // no programmer: the rule keeps it disabled
    GiveProgrammer();
    main_.UserKey(*twin);
    EXPECT_EQ(runs, 1);
}

TEST_F(Window, ViewActionsFollowTheirTabs) {
    TAction& viewEeprom = main_.Actions["ViewEEPROM"];
    main_.UpdateActions();
    EXPECT_TRUE(main_.Actions["ViewFlash"].Checked);
    EXPECT_TRUE(viewEeprom.Enabled);

    main_.Page("EEPROMTab").Enabled = false;
    main_.UpdateActions();
    EXPECT_FALSE(viewEeprom.Enabled);
    main_.UserExecute(viewEeprom);
    EXPECT_EQ(main_.Tabs.ActivePage()->Name, "FlashTab");

    main_.UserExecute(main_.Actions["ViewFuses"]);
    EXPECT_EQ(main_.Tabs.ActivePage()->Name, "FuseSheet");
    EXPECT_TRUE(main_.Actions["ViewFuses"].Checked);
    EXPECT_FALSE(main_.Actions["ViewFlash"].Checked);
}

TEST_F(Window, LayoutCaptions) {
    EXPECT_EQ(main_.Caption, "ZEL-ISP");
    std::vector<std::string> tabs;
    for (const auto& p : main_.Tabs.Pages)
        tabs.push_back(p.Caption);
    EXPECT_EQ(tabs, (std::vector<std::string>{"Flash Memory", "EEPROM Memory", "Fuses && Lock Bits",
                                              "Status"}));
    EXPECT_EQ(main_.Tabs.ActivePage()->Name, "FlashTab");
    EXPECT_EQ(main_.HintLabel.Caption, "HINTS:");
    EXPECT_EQ(main_.ResetButton.Caption, "Setup");
    EXPECT_EQ(main_.Reset.Caption, "Reset");
    EXPECT_EQ(main_.ProgressBar.Maximum, 65535);
    EXPECT_EQ(main_.ProgressBar.Caption, "Ready...");
    EXPECT_EQ(main_.FusesHolder.Caption, "No Fuses or Lockbits for this device.");
    EXPECT_TRUE(main_.DeviceSelector.Sorted);
    EXPECT_EQ(main_.AboutBox.ProductName, "AVR-ZEL");
    EXPECT_NE(main_.AppSettings, nullptr);
}

TEST_F(Window, TitleFileAndMemoryTabCaptions) {
    main_.SetTitleFile("work.prj");
    EXPECT_EQ(main_.Caption, "ZEL-ISP - work.prj");
    main_.SetTitleFile("");
    EXPECT_EQ(main_.Caption, "ZEL-ISP");

    main_.ShowPage("EEPROMTab"); // no project: the caption stays
    main_.SetTitleFile("kept");
    main_.ShowPage("FlashTab");
    EXPECT_EQ(main_.Caption, "ZEL-ISP - kept");

    main_.CurrentProject = std::make_unique<TZorvaProject>();
    main_.CurrentProject->SetFlashFileName("/tmp/blink.hex");
    main_.ShowPage("EEPROMTab");
    EXPECT_EQ(main_.Caption, "ZEL-ISP");
    main_.UserChoosePage(0);
    EXPECT_EQ(main_.Caption, "ZEL-ISP - Flash: /tmp/blink.hex");
    main_.CurrentProject->SetEEPROMFileName("data.eep");
    main_.UserChoosePage(1);
    EXPECT_EQ(main_.Caption, "ZEL-ISP - EEPROM: data.eep");
}

TEST_F(Window, CloseAndExitAreRefusedWhileBusy) {
    int saved = 0;
    main_.SaveEnvironment = [&] { ++saved; };
    main_.StartOp("Flash: Programming");

    TCloseAction action = TCloseAction::caFree;
    main_.FormClose(action);
    EXPECT_EQ(action, TCloseAction::caNone);
    main_.UserClick(Menu({"&File", "E&xit"}));
    EXPECT_EQ(view_.Closes, 0);
    EXPECT_EQ(ui_.MessageTexts(),
              (std::vector<std::string>{"Can't exit while programming operation in progress\n\r"
                                        "Click Abort then exit",
                                        "Can't exit while programming operation in progress"}));
    EXPECT_EQ(saved, 0);
    EXPECT_FALSE(main_.Closed());

    main_.EndOp("Flash: Programming Complete");
    main_.UserClick(Menu({"&File", "E&xit"}));
    EXPECT_EQ(view_.Closes, 1);
    main_.FormClose(action);
    EXPECT_EQ(action, TCloseAction::caFree);
    EXPECT_EQ(saved, 1);
    EXPECT_TRUE(main_.Closed());
}

TEST_F(Window, AfterClosingExceptionsOnlyShowTheStandardBox) {
    TCloseAction action = TCloseAction::caFree;
    main_.FormClose(action);
    ASSERT_TRUE(main_.Closed());
    main_.Dispatch([] { throw EBadPort(); });
    EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{"Bad Port"});
    EXPECT_TRUE(main_.StatusLog.Items.empty());
}

TEST_F(Window, ACloseWhoseSavingFailsKeepsTheWindowAndItsHandler) {
    TCloseAction action = TCloseAction::caFree;
    main_.SaveEnvironment = [] { throw EBadPort(); };
    main_.Dispatch([&] { main_.FormClose(action); });
    EXPECT_FALSE(main_.Closed());
    EXPECT_EQ(ui_.MessageTexts(), std::vector<std::string>{"Bad Port"});
    ASSERT_FALSE(main_.StatusLog.Items.empty());
    EXPECT_EQ(LastLine(), "Error: Bad Port");
}

TEST_F(Window, AboutWithShiftRevealsSupportInsteadOfTheBox) {
    ui_.Shift = true;
    main_.UserClick(Menu({"&Help", "&About"}));
    EXPECT_TRUE(ui_.FormsShown.empty());
    EXPECT_TRUE(Menu({"&Support"}).IsVisible());

    ui_.Shift = false;
    main_.UserClick(Menu({"&Help", "&About"}));
    EXPECT_EQ(ui_.FormsShown, std::vector<std::type_index>{typeid(TAboutBox)});
    EXPECT_EQ(main_.AboutBox.Version, "Version: 1.2.3");
    EXPECT_TRUE(Menu({"&Support"}).IsVisible()); // until the program ends
}

TEST_F(Window, ReadmeIsLoadedIntoTheStatusListWhenItExists) {
    TAction& readme = main_.Actions["ViewReadMe"];
    main_.SetStatusMessage("old line", smDone, {});
    main_.UpdateActions();
    EXPECT_FALSE(readme.Enabled);

    std::ofstream(folder_ / "readme.txt", std::ios::binary) << "ZEL-ISP\r\n\r\nsecond line\n";
    main_.UpdateActions();
    ASSERT_TRUE(readme.Enabled);
    main_.UserClick(Menu({"&Help", "&Readme"}));
    EXPECT_EQ(main_.StatusLog.Items,
              (std::vector<std::string>{"ZEL-ISP", "", "second line",
                                        "README: File Loaded Successfully - 00:00"}));
    EXPECT_EQ(main_.Tabs.ActivePage()->Name, "StatusSheet");
    EXPECT_EQ(main_.StatusLog.ItemIndex, 3); // the list on screen follows its last line

    main_.StartOp("busy");
    EXPECT_FALSE(readme.Enabled);
}

TEST_F(Window, HelpTopicsOpensTheHelpFileWhateverItsCase) {
    main_.UpdateActions();
    EXPECT_FALSE(Menu({"&Help", "Help &Topics"}).IsEnabled());
    std::ofstream(folder_ / "isp.chm") << "x";
    main_.UpdateActions();
    main_.UserClick(Menu({"&Help", "Help &Topics"}));
    EXPECT_EQ(ui_.Documents, std::vector<std::string>{(folder_ / "isp.chm").string()});
}

// An installed program keeps its readme and help file in <prefix>/share/zel-isp; the copy
// beside the program wins where both exist.
TEST_F(Window, ProgramFilesAreFoundInTheInstalledDataFolderToo) {
    const std::filesystem::path bin = folder_ / "bin", data = folder_ / "share" / "zel-isp";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(data);
    TMain installed(context_, ui_, bin.string(), "1.2.3");
    EXPECT_EQ(installed.HelpFilePath(), "");
    std::ofstream(data / "readme.txt") << "shared\n";
    std::ofstream(data / "ISP.chm") << "x";
    EXPECT_EQ(installed.ProgramFile("readme.txt"), (data / "readme.txt").string());
    EXPECT_EQ(installed.HelpFilePath(), (data / "ISP.chm").string());
    std::ofstream(bin / "readme.txt") << "beside\n";
    EXPECT_EQ(installed.ProgramFile("readme.txt"), (bin / "readme.txt").string());
    EXPECT_EQ(installed.ProgramFile("missing.upd"), (bin / "missing.upd").string());
}

TEST_F(Window, OnlineEntriesNeedAnAddress) {
    main_.UpdateActions();
    EXPECT_FALSE(Menu({"&Help", "&Online", "&Home Page"}).IsEnabled());
    main_.HomePageUrl = "https://example.org/";
    main_.UpdateActions();
    main_.UserClick(Menu({"&Help", "&Online", "&Home Page"}));
    EXPECT_EQ(ui_.Documents, std::vector<std::string>{"https://example.org/"});
}

TEST_F(Window, SelectorChangeRunsOnlyOnUserInputAndOnlyWhenEnabled) {
    int changes = 0;
    main_.DeviceSelector.SetItems({"ATmega8", "AT90S2313"});
    main_.DeviceSelector.OnChange = [&] { ++changes; };
    main_.UserSelect(main_.DeviceSelector, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(main_.DeviceSelector.Text(), "ATmega8"); // sorted: "AT90S2313" first
    main_.StartOp("x");
    main_.UserSelect(main_.DeviceSelector, 0);
    EXPECT_EQ(changes, 1);
}

TEST_F(Window, DispatchRunsTheUpdateRulesAfterEveryEntry) {
    int before = view_.ActionChanges;
    main_.Dispatch([] {});
    EXPECT_GT(view_.ActionChanges, before);
}

TEST_F(Window, StartupRunsTheDeferredWorkOnce) {
    int starts = 0;
    main_.InitialiseProgrammer = [&] { ++starts; };
    main_.Dispatch([&] { main_.WMStartup(); });
    EXPECT_EQ(starts, 1);
}

} // namespace
} // namespace zel::test
