#pragma once
// Every user input of every window and dialog runs through the main window's dispatch
// routine, so no exception ever reaches Qt's event loop. The window program's UI service
// carries the entry of its TMain and hands it to each dialog view, which calls UserEntry for
// each signal it forwards to its model.

#include <functional>
#include <string_view>

namespace zel::gui {

// TMain::Dispatch of the program's window model; empty when there is none.
using TUserEntry = std::function<void(const std::function<void()>& entry, std::string_view sender)>;

// Runs `entry` through `target`; without one, still catches everything.
void UserEntry(const TUserEntry& target, const std::function<void()>& entry,
               std::string_view sender = {});

} // namespace zel::gui
