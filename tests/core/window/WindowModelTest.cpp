// The window model is complete before a view exists: every command group has given TMain's
// actions, menu entries and hot keys their work, and gives it back when it goes.
#include "window/WindowModel.h"

#include "common/ScriptedUIService.h"
#include "programmer/SessionContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace zel::test {
namespace {

// Start-up settings of a session that never connects.
TMainCommandsConfig Offline() {
    TMainCommandsConfig config;
    config.Connect = false;
    return config;
}

class WindowModelTest : public ::testing::Test {
protected:
    TSessionContext context;
    TScriptedUIService ui;
    TWindowModel model{context, ui, "/nonexistent", "1.0", Offline()};
};

// Entries reached by menu path, and the command group that serves each.
struct TWiredEntry {
    std::vector<std::string_view> Path;
    const char* Action;
};

TEST_F(WindowModelTest, EveryCommandGroupIsWiredBeforeAnyView) {
    const TWiredEntry entries[] = {
        {{"&File", "&Load", "&Flash..."}, "LoadFlash"},                 // File commands
        {{"&File", "&Save", "Flash as &Binary..."}, "SaveFlashBinary"}, // File commands
        {{"&File", "&Reload", "&EEPROM"}, "ReloadEEPROM"},              // File commands
        {{"&Device", "&Program", "&Flash"}, "ProgramFlash"},            // device commands
        {{"&Device", "&Erase"}, "DeviceErase"},                         // device commands
        {{"&View", "&Setup"}, "ProgrammerOptions"},                     // programmer commands
        {{"&Help", "&Firmware Update"}, "FirmwareUpdate"},              // programmer commands
    };
    for (const TWiredEntry& e : entries) {
        TMenuItem* item = nullptr;
        TMenu& menu = model.Main.MainMenu;
        if (e.Path.size() == 2)
            item = menu.FindPath({e.Path[0], e.Path[1]});
        else
            item = menu.FindPath({e.Path[0], e.Path[1], e.Path[2]});
        ASSERT_NE(item, nullptr) << e.Action;
        ASSERT_NE(item->Action, nullptr) << e.Action;
        EXPECT_EQ(item->Action->Name, e.Action);
        EXPECT_TRUE(item->Action->OnExecute) << e.Action;
        EXPECT_TRUE(item->Action->OnUpdate) << e.Action;
    }
    // The selectors and the start-up belong to the start-up group.
    EXPECT_TRUE(model.Main.DeviceSelector.OnChange);
    EXPECT_TRUE(model.Main.HardwareSelector.OnChange);
    EXPECT_TRUE(model.Main.InitialiseProgrammer);
    // Ctrl+Alt+Z is there for the window to bind, with its work.
    const auto& keys = model.Main.ApplicationHotKeys;
    const auto ecr = std::find_if(keys.begin(), keys.end(), [](const TApplicationHotKey& k) {
        return k.ShortCut == "Ctrl+Alt+Z";
    });
    ASSERT_NE(ecr, keys.end());
    EXPECT_TRUE(ecr->OnHotKey);
}

TEST(WindowModel, CommandGroupsGiveTheirHandlersBack) {
    // TMain outlives the groups here only to show what they leave behind.
    TSessionContext context;
    TScriptedUIService ui;
    TMain main(context, ui, "/nonexistent", "1.0");
    {
        TMainCommands commands(main, Offline());
        auto files = AttachFileCommands(main);
        ASSERT_TRUE(main.Actions["LoadFlash"].OnExecute);
        ASSERT_TRUE(main.Actions["ProgramFlash"].OnExecute);
        ASSERT_EQ(main.ApplicationHotKeys.size(), 1u);
    }
    for (const char* name : {"LoadFlash", "SaveFlashBinary", "ProgramFlash", "ProgrammerOptions"})
        EXPECT_FALSE(main.Actions[name].OnExecute) << name;
    EXPECT_TRUE(main.ApplicationHotKeys.empty());
    EXPECT_FALSE(main.DeviceSelector.OnChange);
    EXPECT_FALSE(main.InitialiseProgrammer);
}

} // namespace
} // namespace zel::test
