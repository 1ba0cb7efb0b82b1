#include "gui/app/UserEntry.h"

#include <QDebug>

#include <exception>

namespace zel::gui {

void UserEntry(const TUserEntry& target, const std::function<void()>& entry,
               std::string_view sender) {
    if (target) {
        target(entry, sender);
        return;
    }
    try {
        entry();
    } catch (const std::exception& e) {
        qWarning("zel-isp: %s", e.what());
    } catch (...) {
        qWarning("zel-isp: unknown exception");
    }
}

} // namespace zel::gui
