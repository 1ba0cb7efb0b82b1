// Built when avr-gcc or libsimavr is missing: the firmware's tests say so instead of passing.
#include <gtest/gtest.h>

TEST(FirmwareBench, NeedsAvrGccAndLibsimavr) {
    GTEST_SKIP() << "avr-gcc or libsimavr not installed (scripts/deps installs them)";
}
