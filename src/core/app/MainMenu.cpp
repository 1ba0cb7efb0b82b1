// The action list and the menus of the main window. An action whose command belongs to a
// subsystem that is not there yet has no OnExecute and so stays disabled; the subsystem
// sets OnExecute and OnUpdate when it plugs in.
#include "app/MainForm.h"

#include "app/ActionNames.h"

namespace zel {

namespace {

// The item keeps the action's address, so the action must stay where it is for as long as the menu
// lives. The name is the action's name plus "1", so two entries for one action get the same name;
// the memory pop-ups rename theirs for that reason.
TMenuItem Entry(TAction& action, std::string caption = {}) {
    TMenuItem item;
    item.Name = action.Name + "1";
    item.Action = &action;
    item.Caption = std::move(caption);
    return item;
}

// Sets only the kind of item. Whether it shows a check mark is not decided here.
TMenuItem CheckEntry(TAction& action) {
    TMenuItem item = Entry(action);
    item.CheckItem = true;
    return item;
}

// An item with no action behind it: it carries its own keys and handler. KeyBindings finds such
// keys by walking the main menu, since they are not in the action list.
TMenuItem Item(std::string name, std::string caption, TShortCut shortCut = {},
               std::function<void()> onClick = {}) {
    TMenuItem item;
    item.Name = std::move(name);
    item.Caption = std::move(caption);
    item.ShortCut = std::move(shortCut);
    item.OnClick = std::move(onClick);
    return item;
}

// The items are taken by value and moved again into each outer menu, so a pointer to an item is
// worth keeping only once the whole tree is in place.
TMenuItem SubMenu(std::string name, std::string caption, std::vector<TMenuItem> items) {
    TMenuItem item;
    item.Name = std::move(name);
    item.Caption = std::move(caption);
    item.Items = std::move(items);
    return item;
}

// The File menu's recent files: empty, hidden entries until the File commands fill them.
TMenuItem RecentFilesMenu() {
    std::vector<TMenuItem> items;
    // Slots count from 1 in their names but from 0 in the list: RecentFile1 is items[0]. The line
    // and Clear List follow the last slot, so that slot i stays at index i - 1.
    for (int i = 1; i <= RecentFileSlots; ++i) {
        TMenuItem item = Item("RecentFile" + std::to_string(i), {});
        item.Visible = false;
        item.Enabled = false;
        items.push_back(std::move(item));
    }
    items.push_back(TMenuItem::Line());
    TMenuItem clear = Item("ClearRecentFiles1", "&Clear List");
    clear.Enabled = false;
    items.push_back(std::move(clear));
    TMenuItem menu = SubMenu("RecentFiles1", "Recent &Files", std::move(items));
    menu.Enabled = false;
    return menu;
}

// The checked argument is only the starting state; nothing here flips it on a click, so that is
// left to onClick.
TMenuItem CheckItem(std::string name, std::string caption, bool checked,
                    std::function<void()> onClick) {
    TMenuItem item = Item(std::move(name), std::move(caption), {}, std::move(onClick));
    item.CheckItem = true;
    item.Checked = checked;
    return item;
}

// Every action of the main window: name, caption, hint, shortcut.
struct TActionRow {
    // The name is the key by which the rest of the code looks the action up in Actions.
    const char* Name;
    const char* Caption;
    const char* Hint;
    // An empty string means no shortcut; KeyBindings skips such actions.
    const char* ShortCut;
};

// A row only registers an action. To be reached by mouse it must also be placed in a menu or the
// tool bar in BuildMenus. Captions such as "&Flash" repeat because each is read under its own
// submenu: Load, Save, Program and so on. Rows are added in this order, and a shortcut given to
// two rows would give KeyBindings two entries for the same keys.
constexpr TActionRow ActionTable[] = {
    // File
    {actions::LoadFlash, "&Flash...", "Load a file into the Flash buffer", "Ctrl+O"},
    {actions::LoadEEPROM, "&EEPROM...", "Load a file into the EEPROM buffer", "Ctrl+Alt+O"},
    {actions::SaveFlash, "&Flash...", "Save the Flash buffer to a file", ""},
    {actions::SaveEEPROM, "&EEPROM...", "Save the EEPROM buffer to a file", ""},
    {actions::SaveFlashBinary, "Flash as &Binary...", "Save the Flash buffer as a binary image",
     ""},
    {actions::SaveEEPROMBinary, "EEPROM as B&inary...", "Save the EEPROM buffer as a binary image",
     ""},
    {actions::ReloadFlash, "&Flash", "Reload the Flash buffer's file", "Ctrl+R"},
    {actions::ReloadEEPROM, "&EEPROM", "Reload the EEPROM buffer's file", "Ctrl+Alt+R"},
    {actions::ClearFlash, "&Clear Buffer", "Fill the Flash buffer with FFh", ""},
    {actions::ClearEEPROM, "&Clear Buffer", "Fill the EEPROM buffer with FFh", ""},
    {actions::IgnoreChecksums, "Ignore Record &Checksums",
     "Load records whose checksum is wrong, as old tools wrote them", ""},
    {actions::LoadWorkSpace, "Load &Project Settings", "", ""},
    {actions::SaveWorkspace, "Sa&ve Project Settings", "", ""},
    // Device
    {actions::DeviceErase, "&Erase", "Perform bulk erase on device", ""},
    {actions::calibrc, "Copy RC &Calibration Byte", "", ""},
    {actions::ProgramFlash, "&Flash", "Program devices Flash memory area", "Ctrl+Alt+F6"},
    {actions::ProgramEEPROM, "&EEPROM", "Program device EEPROM area", "Ctrl+Alt+F7"},
    {actions::ProgramLockbits, "Security &Lockbits", "Program devices security fuses", ""},
    {actions::ProgramFuses, "F&uses", "Program device configuration fuses", ""},
    {actions::ReadFlash, "&Flash", "Read flash memory", "Ctrl+F6"},
    {actions::ReadEEPROM, "&EEPROM", "Read eeprom area", "Ctrl+F7"},
    {actions::ReadLockBits, "Security &Lockbits", "", ""},
    {actions::ReadFuses, "F&uses", "Read fuses", ""},
    {actions::ReadCal, "RC &Calibration Byte", "", ""},
    {actions::CheckFlashReads, "Check Flash &Reads",
     "Read the Flash a second time and compare, so a byte garbled on the link fails the read", ""},
    {actions::VerifyFlash, "&Flash", "Verify flash", "F6"},
    {actions::Verifyeeprom, "&EEPROM", "Verify EEPROM", "F7"},
    {actions::DeviceRun, "R&un", "Allow target to run", "F9"},
    {actions::AutoProgram, "&Auto Program", "", "F5"},
    {actions::SlowTarget, "Slow Target (<500khz)", "", ""},
    // View
    {actions::ViewCheckSum, "CRC &Checksums", "", ""},
    {actions::ProgrammerStatus, "&Information", "", ""},
    {actions::ProgrammerOptions, "&Options", "", ""},
    {actions::ViewFlash, "&Flash", "", "F10"},
    {actions::ViewEEPROM, "&EEPROM", "", "F11"},
    {actions::ViewFuses, "&Fuses", "", "F12"},
    {actions::ViewStatus, "S&tatus", "", ""},
    {actions::ViewCharsAscii, "Printable &ASCII",
     "The character column shows printable ASCII and a dot for every other byte", ""},
    {actions::ViewCharsOem, "Code Page &437",
     "The character column shows every byte as its sign of the PC character set", ""},
    // Support
    {actions::RandomData, "&Random Data", "", ""},
    {actions::PageFile, "Generate &Paged Test File", "", ""},
    {actions::FillWithXPages, "Fill With &X Pages of Data", "", ""},
    // Help
    {actions::ViewReadMe, "&Readme", "", ""},
    {actions::FirmwareUpdate, "&Firmware Update", "", ""},
    // The Reset button: the cancel request while an operation runs, else the reset command.
    {actions::ResetIt, "Reset", "", "Ctrl+A"},
};

} // namespace

void TMain::BuildActions() {
    // The whole table goes in before anything is looked up, because the code below and BuildMenus
    // find actions by name and hold on to references or addresses.
    for (const TActionRow& row : ActionTable)
        Actions.Add(row.Name, row.Caption, row.Hint, row.ShortCut);
    auto& a = Actions;

    auto& resetIt = a[actions::ResetIt];
    resetIt.OnExecute = [this] { ResetButtonClick(); };
    // While an operation runs the button must stay usable even without a reset command, since
    // ResetButtonClick then offers to cancel. When idle it needs ResetCommand, which is tested at
    // each update, so a command set later is picked up without rebuilding anything.
    resetIt.OnUpdate = [this](TAction& act) { act.Enabled = Busy || bool(ResetCommand); };
    BuildViewerActions();

    // Gives an action both its handlers for one page: run shows the page, update copies the page's
    // enabled state and checks the action while its page is in front. The lambdas keep the
    // pageName pointer itself, so pass string literals, not the text of a temporary string.
    auto viewTab = [this](const char* actionName, const char* pageName) {
        auto& act = Actions[actionName];
        act.OnExecute = [this, pageName] {
            // Tested again at run time, since the page may have been disabled after the last
            // update of the action.
            if (Page(pageName).Enabled)
                ShowPage(pageName);
        };
        act.OnUpdate = [this, pageName](TAction& self) {
            const TTabSheet& page = Page(pageName);
            self.Enabled = page.Enabled;
            const TTabSheet* active = Tabs.ActivePage();
            // With no active page the pointer is null and the action is simply unchecked.
            self.Checked = active && active->Name == pageName;
        };
    };
    viewTab(actions::ViewFlash, "FlashTab");
    viewTab(actions::ViewEEPROM, "EEPROMTab");
    viewTab(actions::ViewStatus, "StatusSheet");
    // Not wired through viewTab because its rule differs: the action is enabled, and shows the
    // sheet, whatever the page's own Enabled says.
    auto& viewFuses = a[actions::ViewFuses];
    viewFuses.OnExecute = [this] { ShowPage("FuseSheet"); };
    viewFuses.OnUpdate = [this](TAction& self) {
        self.Enabled = true;
        const TTabSheet* active = Tabs.ActivePage();
        self.Checked = active && active->Name == "FuseSheet";
    };

    auto& readme = a[actions::ViewReadMe];
    readme.OnExecute = [this] { ViewReadMeExecute(); };
    readme.OnUpdate = [this](TAction& self) { ViewReadMeUpdate(self); };

    // The toolbar's buttons run their actions, and are enabled only while those are.
    ResetButton.Action = &a[actions::ProgrammerOptions];
    // Mind the names: ResetButton, just above, is the Setup button and runs ProgrammerOptions,
    // while Reset is the one that resets or, during an operation, reads "Abort". The method
    // ResetButtonClick therefore serves Reset, not ResetButton.
    Reset.Action = &resetIt;
    ResetButton.OnClick = [this] {
        auto& act = Actions[actions::ProgrammerOptions];
        // Runs the update rule first, so the click is judged by the state of this moment and not
        // by that of the last refresh.
        act.Update();
        // ProgrammerOptions gets no handler in this function, so its presence is checked before
        // the call.
        if (act.Enabled && act.OnExecute)
            act.OnExecute();
    };
    Reset.OnClick = [this] {
        auto& act = Actions[actions::ResetIt];
        act.Update();
        // No check for a handler is needed here: ResetIt was given its OnExecute above.
        if (act.Enabled)
            act.OnExecute();
    };
}

// Needs BuildActions to have run, since nearly every entry points at an action registered there.
// It fills the main menu, the two memory pop-ups, the tool bar and the status list's pop-up; they
// share the same action objects, so one update of an action serves every place that shows it.
void TMain::BuildMenus() {
    auto& a = Actions;
    // Takes the address of the URL and reads it at the click, so a URL set after the menus are
    // built still works. The string must outlive the menu.
    auto openUrl = [this](const std::string* url) {
        return [this, url] { ui_.OpenDocument(*url); };
    };
    // Greys the entry out for as long as its URL is empty, checked at each update.
    auto urlRule = [](const std::string* url) {
        return [url](TMenuItem& item) { item.Enabled = !url->empty(); };
    };

    // This item and the two page items are built as locals because Item has no parameter for an
    // update rule. They are moved into the Help menu below and must not be used after that.
    TMenuItem helpTopics =
        Item("HelpTopics1", "Help &Topics", "F1", [this] { HelpTopics1Click(); });
    helpTopics.OnUpdate = [this](TMenuItem& item) { item.Enabled = !HelpFilePath().empty(); };
    TMenuItem homePage = Item("HomePage1", "&Home Page", {}, openUrl(&HomePageUrl));
    homePage.OnUpdate = urlRule(&HomePageUrl);
    TMenuItem supportPage = Item("SupportPage1", "&Support Page", {}, openUrl(&SupportPageUrl));
    supportPage.OnUpdate = urlRule(&SupportPageUrl);

    TMenuItem support = SubMenu(
        "Support1", "&Support",
        {SubMenu("GenerateTestFiles1", "&Generate Test Files",
                 {Entry(a[actions::RandomData]), Entry(a[actions::PageFile]),
                  Entry(a[actions::FillWithXPages])}),
         SubMenu("BuildTools1", "&Build Tools",
                 {Item("CopyDeviceList1", "&Copy device list to clipboard.")}),
         SubMenu("TestRoutines1", "&Test Routines", {Item("Programming1", "&Programming")})});
    // Hidden but still part of the tree. KeyBindings does not look at Visible, so a shortcut given
    // to an item in here would work although the menu is not shown.
    support.Visible = false;

    // A second argument to Entry gives a caption of the entry's own: ProgrammerOptions is
    // "&Options" in the table but "&Setup" here. By the usual menu convention "&&" stands for a
    // plain ampersand. Pop up Warnings starts unchecked, Hardware Diagnostics checked.
    MainMenu.Items = {
        SubMenu("File1", "&File",
                {SubMenu("Load1", "&Load",
                         {Entry(a[actions::LoadFlash]), Entry(a[actions::LoadEEPROM])}),
                 SubMenu("Save1", "&Save",
                         {Entry(a[actions::SaveFlash]), Entry(a[actions::SaveEEPROM]),
                          TMenuItem::Line(), Entry(a[actions::SaveFlashBinary]),
                          Entry(a[actions::SaveEEPROMBinary])}),
                 SubMenu("Reload1", "&Reload",
                         {Entry(a[actions::ReloadFlash]), Entry(a[actions::ReloadEEPROM])}),
                 RecentFilesMenu(), CheckEntry(a[actions::IgnoreChecksums]), TMenuItem::Line(),
                 Item("ImportOldProjects1", "&Import old QUORIX projects"),
                 Entry(a[actions::LoadWorkSpace]), Entry(a[actions::SaveWorkspace]),
                 TMenuItem::Line(), Item("Exit1", "E&xit", {}, [this] { FileExitExecute(); })}),
        SubMenu("Device1", "&Device",
                {Entry(a[actions::DeviceErase]), Entry(a[actions::calibrc]),
                 SubMenu("Program1", "&Program",
                         {Entry(a[actions::ProgramFlash]), Entry(a[actions::ProgramEEPROM]),
                          Entry(a[actions::ProgramLockbits]), Entry(a[actions::ProgramFuses])}),
                 SubMenu("Read1", "&Read",
                         {Entry(a[actions::ReadFlash]), Entry(a[actions::ReadEEPROM]),
                          Entry(a[actions::ReadLockBits]), Entry(a[actions::ReadFuses]),
                          Entry(a[actions::ReadCal]), TMenuItem::Line(),
                          CheckEntry(a[actions::CheckFlashReads])}),
                 SubMenu("Verify1", "&Verify",
                         {Entry(a[actions::VerifyFlash]), Entry(a[actions::Verifyeeprom])}),
                 Entry(a[actions::DeviceRun]), TMenuItem::Line(), Entry(a[actions::AutoProgram]),
                 Item("AutoProgramOptions1", "Auto Program &Options...")}),
        SubMenu("View1", "&View",
                {Entry(a[actions::ViewCheckSum]), Entry(a[actions::ProgrammerStatus]),
                 Entry(a[actions::ProgrammerOptions], "&Setup"), TMenuItem::Line(),
                 Entry(a[actions::ViewFlash]), Entry(a[actions::ViewEEPROM]),
                 Entry(a[actions::ViewFuses], "Fuses && &Lockbits"), Entry(a[actions::ViewStatus]),
                 SubMenu("Characters1", "C&haracters",
                         {CheckEntry(a[actions::ViewCharsAscii]),
                          CheckEntry(a[actions::ViewCharsOem])}),
                 CheckItem("PopUpWarnings1", "Pop up &Warnings", false,
                           [this] { PopUpWarnings1Click(); }),
                 CheckItem("HardwareDiagnostics1", "Hardware &Diagnostics", true,
                           [this] { HardwareDiagnostics1Click(); })}),
        Item("SerialNumbers1", "Serial &Numbers"),
        std::move(support),
        SubMenu("Help1", "&Help",
                {std::move(helpTopics), Entry(a[actions::ViewReadMe]), TMenuItem::Line(),
                 Entry(a[actions::FirmwareUpdate]), TMenuItem::Line(),
                 SubMenu("Online1", "&Online", {std::move(homePage), std::move(supportPage)}),
                 TMenuItem::Line(), Item("About1", "&About", {}, [this] { About1Click(); })}),
    };

    // A memory viewer's pop-up: the buffer and device commands of its memory.
    struct TMemoryActions {
        // The calls below fill these fields by position. All have the same type, so two names
        // swapped there would compile and put the wrong command behind a caption.
        const char* Reload;
        const char* Load;
        const char* Clear;
        const char* Program;
        const char* Verify;
        const char* Read;
    };
    // Capturing by reference is fine for this helper, which is called only inside BuildMenus. The
    // Exit handler outlives the function and so captures nothing but this.
    auto memoryPopup = [&](const std::string& which, const TMemoryActions& m) {
        // The captions are given here because the table's "&Flash" makes sense only beneath a
        // heading such as Program; in this flat list the verb has to be shown.
        std::vector<TMenuItem> items = {
            Entry(a[m.Reload], "&Reload"),
            Entry(a[m.Load], "&Load..."),
            Entry(a[m.Clear], "&Clear Buffer"),
            TMenuItem::Line(),
            Entry(a[m.Program], "&Program"),
            Entry(a[m.Verify], "&Verify"),
            Entry(a[m.Read], "R&ead"),
            TMenuItem::Line(),
            Item(which + "Exit1", "E&xit", {}, [this] { FileExitExecute(); })};
        // Entry named these like their main menu twins, so they get a prefix to tell them apart:
        // "FlashPopup" or "EEPROMPopup", then the action's name. Items without an action are left
        // alone; Exit already has its prefix, as in FlashExit1.
        for (auto& item : items)
            if (item.Action)
                item.Name = which + "Popup" + item.Action->Name;
        return items;
    };
    FlashPopup.Items =
        memoryPopup("Flash", {actions::ReloadFlash, actions::LoadFlash, actions::ClearFlash,
                              actions::ProgramFlash, actions::VerifyFlash, actions::ReadFlash});
    EEPROMPopup.Items =
        memoryPopup("EEPROM", {actions::ReloadEEPROM, actions::LoadEEPROM, actions::ClearEEPROM,
                               actions::ProgramEEPROM, actions::Verifyeeprom, actions::ReadEEPROM});

    // The tool bar: the file and device commands used most, each with its desktop icon.
    ToolBar = {
        {&a[actions::LoadFlash], "document-open", "Load Flash"},
        {&a[actions::ReloadFlash], "view-refresh", "Reload Flash"},
        {&a[actions::SaveFlash], "document-save", "Save Flash"},
        {&a[actions::DeviceErase], "edit-delete", "Erase Device"},
        {&a[actions::ProgramFlash], "go-down", "Program Flash"},
        {&a[actions::VerifyFlash], "emblem-ok", "Verify Flash"},
        {&a[actions::ReadFlash], "go-up", "Read Flash"},
        {&a[actions::AutoProgram], "media-playback-start", "Auto Program"},
    };

    // These call their methods directly, without actions, so they have neither shortcut nor update
    // rule. KeyBindings does not walk this pop-up, and keys added here would have no effect
    // through it.
    StatusPopup.Items = {Item("ClearStatus1", "&Clear Status", {}, [this] { ClearStatus1Click(); }),
                         Item("SaveStatus1", "&Save Status", {}, [this] { SaveStatus1Click(); })};
}

// Collects the keys from the action list first, then from main menu items that have no action. The
// result holds plain pointers into Actions and MainMenu.Items, so it must be built again whenever
// either is rebuilt or has entries added or removed.
std::vector<TKeyBinding> TMain::KeyBindings() {
    std::vector<TKeyBinding> keys;
    for (std::size_t i = 0; i < Actions.Count(); ++i) {
        TAction& action = Actions.At(i);
        if (action.ShortCut.empty())
            continue;
        keys.push_back({action.ShortCut, &action, nullptr});
        // Keys that begin with ConsoleSwitchKeys get a second binding in which ConsoleFreeKeys
        // replaces that beginning and the rest stays the same. Both run the same action, and
        // ShownShortCut displays the second form.
        if (action.ShortCut.starts_with(ConsoleSwitchKeys))
            keys.push_back(
                {std::string(ConsoleFreeKeys) + action.ShortCut.substr(ConsoleSwitchKeys.size()),
                 &action, nullptr});
    }
    // A std::function, not auto, because the lambda has to call itself by name.
    std::function<void(std::vector<TMenuItem>&)> walk = [&](std::vector<TMenuItem>& items) {
        for (TMenuItem& item : items) {
            // Items with an action are passed over, as the loop above has already bound their
            // keys. Help Topics with F1 is an item that is found here.
            if (!item.Action && !item.ShortCut.empty())
                keys.push_back({item.ShortCut, nullptr, &item});
            // Goes down into every item, hidden or disabled ones too; an item with no children
            // ends the descent.
            walk(item.Items);
        }
    };
    walk(MainMenu.Items);
    return keys;
}

// Changes only the text shown to the user. The replacement must match the one in KeyBindings, or
// the menu would name keys that do nothing.
TShortCut TMain::ShownShortCut(const TMenuItem& item) {
    const TShortCut keys = item.DisplayShortCut();
    if (!keys.starts_with(ConsoleSwitchKeys))
        return keys;
    return std::string(ConsoleFreeKeys) + keys.substr(ConsoleSwitchKeys.size());
}

void TMain::MenuHint(std::string_view hint) {
    // The same hint again is dropped, so the view is told only of real changes.
    if (menuHint_ == hint)
        return;
    menuHint_ = hint;
    View().HintChanged();
}

// KeyBindings fills exactly one of the two pointers; a binding with neither does nothing.
void TMain::UserKey(const TKeyBinding& key) {
    if (key.Action)
        UserExecute(*key.Action);
    else if (key.Item)
        UserClick(*key.Item);
}

} // namespace zel
