// The natural order of names: numbers by value, letters without regard to case.
#include "base/TextCase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zel {
namespace {

TEST(LessNatural, NumbersCountByValue) {
    struct Case {
        const char* Less;
        const char* More;
    };
    const Case cases[] = {
        {"ATmega8", "ATmega16"},
        {"ATmega16", "ATmega128"},
        {"ATmega128", "ATmega1280"},
        {"ATmega8515", "ATmega8535"},
        {"ATtiny2313", "ATtiny4313"},
        {"AT90CAN32", "AT90S1200"},    // same number, then letters
        {"ATmega164p", "ATmega164PA"}, // a name before its longer form
        {"ATmega16", "atmega16a"},
        {"ATtiny24", "ATtiny24*"},
        {"a01", "a1"},          // equal numbers: the folded text decides
        {"ATMEGA8", "ATmega8"}, // equal but for case: the bytes decide
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(LessNatural(c.Less, c.More)) << c.Less << " < " << c.More;
        EXPECT_FALSE(LessNatural(c.More, c.Less)) << c.More << " < " << c.Less;
    }
    EXPECT_FALSE(LessNatural("ATmega8", "ATmega8"));
}

TEST(LessNatural, SortsAListOfParts) {
    std::vector<std::string> names = {"ATmega128",  "ATmega16",   "ATmega8",   "AT90S8515",
                                      "ATmega2560", "ATmega1280", "AT90S2313", "ATtiny13"};
    std::sort(names.begin(), names.end(), LessNatural);
    EXPECT_EQ(names,
              (std::vector<std::string>{"AT90S2313", "AT90S8515", "ATmega8", "ATmega16",
                                        "ATmega128", "ATmega1280", "ATmega2560", "ATtiny13"}));
}

} // namespace
} // namespace zel
