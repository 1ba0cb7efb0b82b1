#include "gui/QtMessagePump.h"

#include "base/MessagePump.h"

#include <QCoreApplication>

namespace zel::gui {

void InstallQtMessagePump() {
    SetMessagePump([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
}

} // namespace zel::gui
