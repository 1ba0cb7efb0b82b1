#include <gtest/gtest.h>

#include "buffers/MinimizeName.h"

namespace zel {
namespace {

// One pixel per character keeps the expected texts readable.
int Chars(std::string_view text) {
    return static_cast<int>(text.size());
}

TEST(MinimizeName, ReplacesLeadingFoldersUntilThePathFits) {
    const std::string path = "/home/user/projects/blink/blink.hex";
    const std::pair<int, const char*> cases[] = {
        {100, "/home/user/projects/blink/blink.hex"},
        {35, "/home/user/projects/blink/blink.hex"},
        {34, "/.../user/projects/blink/blink.hex"},
        {25, "/.../blink/blink.hex"},
        {15, "/.../blink.hex"},
        {13, ".../blink.hex"},
        {5, "blink.hex"},
    };
    for (auto [width, expected] : cases)
        EXPECT_EQ(MinimizeName(path, width, Chars), expected) << width;
}

TEST(MinimizeName, RelativePathsAndBareNames) {
    EXPECT_EQ(MinimizeName("aa/b/c.hex", 9, Chars), ".../c.hex");
    EXPECT_EQ(MinimizeName("c.hex", 1, Chars), "c.hex");
}

} // namespace
} // namespace zel
