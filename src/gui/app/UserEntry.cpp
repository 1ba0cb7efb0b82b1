#include "gui/app/UserEntry.h"

#include "app/MainForm.h"

#include <QDebug>

namespace zel::gui {

namespace {
TMain* target = nullptr;
}

void SetUserEntryTarget(TMain* main) {
    target = main;
}

void UserEntry(const std::function<void()>& entry, std::string_view sender) {
    if (target) {
        target->Dispatch(entry, sender);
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
