// One QApplication for the whole test program at scale factor 2, as on a high-density screen:
// the viewer then paints into a window's backing store of twice its size.
#include "common/QtApplicationEnvironment.h"

#include <QByteArray>

namespace {

const bool scaled = qputenv("QT_SCALE_FACTOR", QByteArray("2"));

const auto* const environment = testing::AddGlobalTestEnvironment(
    new zel::test::TQtApplicationEnvironment("test_gui_controls_scale2"));

} // namespace
