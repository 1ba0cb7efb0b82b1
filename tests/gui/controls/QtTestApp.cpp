// One QApplication for the whole test program, made before the first test runs.
#include "common/QtApplicationEnvironment.h"

namespace {

const auto* const environment = testing::AddGlobalTestEnvironment(
    new zel::test::TQtApplicationEnvironment("test_gui_controls"));

} // namespace
