// The action list and the menus of the main window. An action whose command belongs to a
// subsystem that is not there yet has no OnExecute and so stays disabled; the subsystem
// sets OnExecute and OnUpdate when it plugs in.
#include "app/MainForm.h"

namespace zel {

namespace {

TMenuItem Entry(TAction& action, std::string caption = {}) {
    TMenuItem item;
    item.Name = action.Name + "1";
    item.Action = &action;
    item.Caption = std::move(caption);
    return item;
}

TMenuItem CheckEntry(TAction& action) {
    TMenuItem item = Entry(action);
    item.CheckItem = true;
    return item;
}

TMenuItem Item(std::string name, std::string caption, TShortCut shortCut = {},
               std::function<void()> onClick = {}) {
    TMenuItem item;
    item.Name = std::move(name);
    item.Caption = std::move(caption);
    item.ShortCut = std::move(shortCut);
    item.OnClick = std::move(onClick);
    return item;
}

TMenuItem SubMenu(std::string name, std::string caption, std::vector<TMenuItem> items) {
    TMenuItem item;
    item.Name = std::move(name);
    item.Caption = std::move(caption);
    item.Items = std::move(items);
    return item;
}

TMenuItem CheckItem(std::string name, std::string caption, bool checked,
                    std::function<void()> onClick) {
    TMenuItem item = Item(std::move(name), std::move(caption), {}, std::move(onClick));
    item.CheckItem = true;
    item.Checked = checked;
    return item;
}

} // namespace

void TMain::BuildActions() {
    auto& a = Actions;
    // File
    a.Add("LoadFlash", "&Flash...", "Load a file into the Flash buffer", "Ctrl+O");
    a.Add("LoadEEPROM", "&EEPROM...", "Load a file into the EEPROM buffer", "Ctrl+Alt+O");
    a.Add("SaveFlash", "&Flash...", "Save the Flash buffer to a file");
    a.Add("SaveEEPROM", "&EEPROM...", "Save the EEPROM buffer to a file");
    a.Add("SaveFlashBinary", "Flash as &Binary...", "Save the Flash buffer as a binary image");
    a.Add("SaveEEPROMBinary", "EEPROM as B&inary...", "Save the EEPROM buffer as a binary image");
    a.Add("ReloadFlash", "&Flash", "Reload the Flash buffer's file", "Ctrl+R");
    a.Add("ReloadEEPROM", "&EEPROM", "Reload the EEPROM buffer's file", "Ctrl+Alt+R");
    a.Add("ClearFlash", "&Clear Buffer", "Fill the Flash buffer with FFh");
    a.Add("ClearEEPROM", "&Clear Buffer", "Fill the EEPROM buffer with FFh");
    a.Add("IgnoreChecksums", "Ignore Record &Checksums",
          "Load records whose checksum is wrong, as old tools wrote them");
    a.Add("LoadWorkSpace", "Load Project Settings");
    a.Add("SaveWorkspace", "Save Project Settings");
    // Device
    a.Add("DeviceErase", "&Erase", "Perform bulk erase on device");
    a.Add("calibrc", "Copy RC &Calibration Byte");
    a.Add("ProgramFlash", "&Flash", "Program devices Flash memory area", "Ctrl+Alt+F6");
    a.Add("ProgramEEPROM", "&EEPROM", "Program device EEPROM area", "Ctrl+Alt+F7");
    a.Add("ProgramLockbits", "Security &Lockbits", "Program devices security fuses");
    a.Add("ProgramFuses", "&Fuses", "Program device configuration fuses");
    a.Add("ReadFlash", "&Flash", "Read flash memory", "Ctrl+F6");
    a.Add("ReadEEPROM", "&EEPROM", "Read eeprom area", "Ctrl+F7");
    a.Add("ReadLockBits", "Security &Lockbits");
    a.Add("ReadFuses", "&Fuses", "Read fuses");
    a.Add("ReadCal", "RC &Calibration Byte");
    a.Add("VerifyFlash", "&Flash", "Verify flash", "F6");
    a.Add("Verifyeeprom", "&EEPROM", "Verify EEPROM", "F7");
    a.Add("DeviceRun", "R&un", "Allow target to run", "F9");
    a.Add("AutoProgram", "&Auto Program", {}, "F5");
    a.Add("SlowTarget", "Slow Target (<500khz)");
    // View
    a.Add("ViewCheckSum", "CRC &Checksums");
    a.Add("ProgrammerStatus", "&Information");
    a.Add("ProgrammerOptions", "&Options");
    a.Add("ViewFlash", "&Flash", {}, "F10");
    a.Add("ViewEEPROM", "&EEPROM", {}, "F11");
    a.Add("ViewFuses", "&Fuses", {}, "F12");
    a.Add("ViewStatus", "&Status");
    // Support
    a.Add("RandomData", "Random Data");
    a.Add("PageFile", "Generate Paged Test File");
    a.Add("FillWithXPages", "Fill With X Pages of Data");
    // Help
    a.Add("ViewReadMe", "&Readme");
    a.Add("FirmwareUpdate", "Firmware Update");
    // The Reset button: the cancel request while an operation runs, else the reset command.
    a.Add("ResetIt", "Reset", {}, "Ctrl+A");

    auto& resetIt = a["ResetIt"];
    resetIt.OnExecute = [this] { ResetButtonClick(); };
    resetIt.OnUpdate = [this](TAction& act) { act.Enabled = Busy || bool(ResetCommand); };

    auto viewTab = [this](const char* actionName, const char* pageName) {
        auto& act = Actions[actionName];
        act.OnExecute = [this, pageName] {
            if (Page(pageName).Enabled)
                ShowPage(pageName);
        };
        act.OnUpdate = [this, pageName](TAction& self) {
            const TTabSheet& page = Page(pageName);
            self.Enabled = page.Enabled;
            const TTabSheet* active = Tabs.ActivePage();
            self.Checked = active && active->Name == pageName;
        };
    };
    viewTab("ViewFlash", "FlashTab");
    viewTab("ViewEEPROM", "EEPROMTab");
    viewTab("ViewStatus", "StatusSheet");
    auto& viewFuses = a["ViewFuses"];
    viewFuses.OnExecute = [this] { ShowPage("FuseSheet"); };
    viewFuses.OnUpdate = [this](TAction& self) {
        self.Enabled = true;
        const TTabSheet* active = Tabs.ActivePage();
        self.Checked = active && active->Name == "FuseSheet";
    };

    auto& readme = a["ViewReadMe"];
    readme.OnExecute = [this] { ViewReadMeExecute(); };
    readme.OnUpdate = [this](TAction& self) { ViewReadMeUpdate(self); };

    // The toolbar's buttons run their actions, and are enabled only while those are.
    ResetButton.Action = &a["ProgrammerOptions"];
    Reset.Action = &resetIt;
    ResetButton.OnClick = [this] {
        auto& act = Actions["ProgrammerOptions"];
        act.Update();
        if (act.Enabled && act.OnExecute)
            act.OnExecute();
    };
    Reset.OnClick = [this] {
        auto& act = Actions["ResetIt"];
        act.Update();
        if (act.Enabled)
            act.OnExecute();
    };
}

void TMain::BuildMenus() {
    auto& a = Actions;
    auto openUrl = [this](const std::string* url) {
        return [this, url] { ui_.OpenDocument(*url); };
    };
    auto urlRule = [](const std::string* url) {
        return [url](TMenuItem& item) { item.Enabled = !url->empty(); };
    };

    TMenuItem helpTopics = Item("HelpTopics1", "Help Topics", "F1", [this] { HelpTopics1Click(); });
    helpTopics.OnUpdate = [this](TMenuItem& item) { item.Enabled = !HelpFilePath().empty(); };
    TMenuItem homePage = Item("HomePage1", "&Home Page", {}, openUrl(&HomePageUrl));
    homePage.OnUpdate = urlRule(&HomePageUrl);
    TMenuItem supportPage = Item("SupportPage1", "&Support Page", {}, openUrl(&SupportPageUrl));
    supportPage.OnUpdate = urlRule(&SupportPageUrl);

    TMenuItem support = SubMenu(
        "Support1", "Support",
        {SubMenu("GenerateTestFiles1", "Generate Test Files",
                 {Entry(a["RandomData"]), Entry(a["PageFile"]), Entry(a["FillWithXPages"])}),
         SubMenu("BuildTools1", "Build Tools",
                 {Item("CopyDeviceList1", "Copy device list to clipboard.")}),
         SubMenu("TestRoutines1", "Test Routines", {Item("Programming1", "Programming")})});
    support.Visible = false;

    MainMenu.Items = {
        SubMenu("File1", "&File",
                {SubMenu("Load1", "&Load", {Entry(a["LoadFlash"]), Entry(a["LoadEEPROM"])}),
                 SubMenu("Save1", "&Save",
                         {Entry(a["SaveFlash"]), Entry(a["SaveEEPROM"]), TMenuItem::Line(),
                          Entry(a["SaveFlashBinary"]), Entry(a["SaveEEPROMBinary"])}),
                 SubMenu("Reload1", "&Reload", {Entry(a["ReloadFlash"]), Entry(a["ReloadEEPROM"])}),
                 CheckEntry(a["IgnoreChecksums"]), TMenuItem::Line(),
                 Item("ImportOldProjects1", "Import old QUORIX projects"),
                 Entry(a["LoadWorkSpace"]), Entry(a["SaveWorkspace"]), TMenuItem::Line(),
                 Item("Exit1", "E&xit", {}, [this] { FileExitExecute(); })}),
        SubMenu("Device1", "&Device",
                {Entry(a["DeviceErase"]), Entry(a["calibrc"]),
                 SubMenu("Program1", "&Program",
                         {Entry(a["ProgramFlash"]), Entry(a["ProgramEEPROM"]),
                          Entry(a["ProgramLockbits"]), Entry(a["ProgramFuses"])}),
                 SubMenu("Read1", "&Read",
                         {Entry(a["ReadFlash"]), Entry(a["ReadEEPROM"]), Entry(a["ReadLockBits"]),
                          Entry(a["ReadFuses"]), Entry(a["ReadCal"])}),
                 SubMenu("Verify1", "&Verify", {Entry(a["VerifyFlash"]), Entry(a["Verifyeeprom"])}),
                 Entry(a["DeviceRun"]), TMenuItem::Line(), Entry(a["AutoProgram"]),
                 Item("AutoProgramOptions1", "Auto Program &Options...")}),
        SubMenu("View1", "View",
                {Entry(a["ViewCheckSum"]), Entry(a["ProgrammerStatus"]),
                 Entry(a["ProgrammerOptions"], "&Setup"), TMenuItem::Line(), Entry(a["ViewFlash"]),
                 Entry(a["ViewEEPROM"]), Entry(a["ViewFuses"], "Fuses && &Lockbits"),
                 Entry(a["ViewStatus"]),
                 CheckItem("PopUpWarnings1", "Pop up Warnings", false,
                           [this] { PopUpWarnings1Click(); }),
                 CheckItem("HardwareDiagnostics1", "Hardware Diagnostics", true,
                           [this] { HardwareDiagnostics1Click(); })}),
        Item("SerialNumbers1", "Serial Numbers"),
        std::move(support),
        SubMenu("Help1", "&Help",
                {std::move(helpTopics), Entry(a["ViewReadMe"]), TMenuItem::Line(),
                 Entry(a["FirmwareUpdate"]), TMenuItem::Line(),
                 SubMenu("Online1", "&Online", {std::move(homePage), std::move(supportPage)}),
                 TMenuItem::Line(), Item("About1", "&About", {}, [this] { About1Click(); })}),
    };

    auto memoryPopup = [&](const char* which, const char* suffix) {
        auto name = [&](const char* stem) { return std::string(stem) + suffix; };
        std::string w = which;
        std::vector<TMenuItem> items = {
            Entry(a[name("Reload")], "&Reload"),
            Entry(a[name("Load")], "&Load..."),
            Entry(a[name("Clear")], "&Clear Buffer"),
            TMenuItem::Line(),
            Entry(a[name("Program")], "&Program"),
            Entry(a[w == "Flash" ? "VerifyFlash" : "Verifyeeprom"], "&Verify"),
            Entry(a[name("Read")], "R&ead"),
            TMenuItem::Line(),
            Item(w + "Exit1", "E&xit", {}, [this] { FileExitExecute(); })};
        for (auto& item : items)
            if (item.Action)
                item.Name = w + "Popup" + item.Action->Name;
        return items;
    };
    FlashPopup.Items = memoryPopup("Flash", "Flash");
    EEPROMPopup.Items = memoryPopup("EEPROM", "EEPROM");

    StatusPopup.Items = {Item("ClearStatus1", "&Clear Status", {}, [this] { ClearStatus1Click(); }),
                         Item("SaveStatus1", "Save Status", {}, [this] { SaveStatus1Click(); })};
}

std::vector<TKeyBinding> TMain::KeyBindings() {
    std::vector<TKeyBinding> keys;
    for (std::size_t i = 0; i < Actions.Count(); ++i) {
        TAction& action = Actions.At(i);
        if (action.ShortCut.empty())
            continue;
        keys.push_back({action.ShortCut, &action, nullptr});
        if (action.ShortCut.starts_with(ConsoleSwitchKeys))
            keys.push_back(
                {std::string(ConsoleFreeKeys) + action.ShortCut.substr(ConsoleSwitchKeys.size()),
                 &action, nullptr});
    }
    std::function<void(std::vector<TMenuItem>&)> walk = [&](std::vector<TMenuItem>& items) {
        for (TMenuItem& item : items) {
            if (!item.Action && !item.ShortCut.empty())
                keys.push_back({item.ShortCut, nullptr, &item});
            walk(item.Items);
        }
    };
    walk(MainMenu.Items);
    return keys;
}

void TMain::UserKey(const TKeyBinding& key) {
    if (key.Action)
        UserExecute(*key.Action);
    else if (key.Item)
        UserClick(*key.Item);
}

} // namespace zel
