#include "gui/QtMessagePump.h"

#include "base/MessagePump.h"

#include <QCoreApplication>

namespace zel::gui {

void InstallQtMessagePump(TMessagePump& pump) {
    pump.Install([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
}

} // namespace zel::gui
