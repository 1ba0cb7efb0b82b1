#pragma once
// Every user input of every window and dialog runs through the main window's dispatch
// routine, so no exception ever reaches Qt's event loop. Dialog views call UserEntry for
// each signal they forward to their model.

#include <functional>
#include <string_view>

namespace zel {
class TMain;
}

namespace zel::gui {

void SetUserEntryTarget(TMain* main); // the application's TMain; nullptr when it is gone
// Runs `entry` through TMain::Dispatch; without a TMain, still catches everything.
void UserEntry(const std::function<void()>& entry, std::string_view sender = {});

} // namespace zel::gui
