#include <gtest/gtest.h>

#include "base/StatusText.h"

namespace zel {
namespace {

TEST(StatusText, NamesAreEscapedAndKeepTheirBang) {
    const std::pair<std::string_view, std::string_view> escaped[] = {
        {"/tmp/fw.hex", "/tmp/fw.hex"},
        {"a\nb", "a\\nb"},
        {"a\rb\tc", "a\\rb\\tc"},
        {std::string_view("\x1B[2J\x7F\0", 6), "\\x1B[2J\\x7F\\x00"},
        {"/m\xC3\xBCll.hex", "/m\xC3\xBCll.hex"}, // UTF-8 stays as it is
    };
    for (const auto& [name, shown] : escaped) {
        EXPECT_EQ(EscapeControls(name), shown);
        EXPECT_EQ(StatusName(name), shown);
    }
    const std::string pasted = StatusName("a!b");
    EXPECT_EQ(pasted.find('!'), std::string::npos);
    EXPECT_EQ(ShownStatusText("Saved (" + pasted + ")!detail"), "Saved (a!b)!detail");
}

} // namespace
} // namespace zel
