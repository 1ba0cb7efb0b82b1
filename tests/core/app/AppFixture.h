#pragma once
// TMain with a scripted UI, a fake view and a fresh session context on the virtual clock, in
// a scratch program folder.

#include "app/MainForm.h"
#include "base/Clock.h"
#include "common/FakeMainView.h"
#include "common/FakeProgrammer.h"
#include "common/ScriptedUIService.h"
#include "common/TestContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace zel::test {

class AppTest : public ::testing::Test {
protected:
    AppTest()
        : folder_(MakeFolder()),
          main_(OnVirtualTime(context_, clock_), ui_, folder_.string(), "1.2.3") {
        main_.SetView(&view_);
    }
    ~AppTest() override {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    static std::filesystem::path MakeFolder() {
        static int n = 0;
        auto dir = std::filesystem::temp_directory_path() /
                   ("zel-app-test-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        std::filesystem::create_directories(dir);
        return dir;
    }

    void AdvanceMs(std::int64_t ms) { clock_.Advance(ms * 1000); }
    const std::string& LastLine() const { return main_.StatusLog.Items.back(); }
    void GiveProgrammer() {
        main_.CurrentProgrammer = std::make_unique<TFakeProgrammer>(context_);
        main_.CurrentProgrammer->HardwareName = "AVR ZEL ISP (LPT)";
    }
    // Wires an action to a command, as a subsystem does when it plugs in.
    TAction& Wire(const char* name, std::function<void()> command) {
        TAction& action = main_.Actions[name];
        action.OnExecute = std::move(command);
        action.OnUpdate = [this](TAction& a) { a.Enabled = main_.CanRunCommand(); };
        return action;
    }
    TMenuItem& Menu(std::initializer_list<std::string_view> path) {
        TMenuItem* item = main_.MainMenu.FindPath(path);
        if (!item)
            throw std::runtime_error("menu path not found");
        return *item;
    }

    std::filesystem::path folder_;
    TVirtualClock clock_;
    TSessionContext context_;
    TScriptedUIService ui_;
    TFakeMainView view_;
    TMain main_;
};

} // namespace zel::test
