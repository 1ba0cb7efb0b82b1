// The viewers' laid-out byte texts: one set per font, shared while a viewer holds it, and
// each text the byte's own.
#include "gui/controls/HexGlyphs.h"
#include "gui/controls/HexWindowView.h"
#include "gui/controls/OemCharset.h"

#include <gtest/gtest.h>

namespace zel::gui {
namespace {

TEST(HexGlyphs, OneSetPerFontSharedWhileHeld) {
    QFont fixed("Monospace", 10);
    QFont bigger("Monospace", 14);
    std::shared_ptr<HexGlyphs> a = HexGlyphs::For(fixed);
    EXPECT_EQ(HexGlyphs::For(fixed), a);
    EXPECT_NE(HexGlyphs::For(bigger), a);

    std::weak_ptr<HexGlyphs> gone = a;
    a.reset();
    EXPECT_TRUE(gone.expired()) << "the set goes with its last holder";
}

TEST(HexGlyphs, TextsAreTheBytesDigitsAndSigns) {
    std::shared_ptr<HexGlyphs> glyphs = HexGlyphs::For(QFont("Monospace", 10));
    for (int code : {0x00, 0x0A, 0x41, 0x7F, 0xAB, 0xFF}) {
        const auto value = static_cast<std::uint8_t>(code);
        EXPECT_EQ(glyphs->HexPair(value).text(), QString::asprintf("%02X", code));
        EXPECT_EQ(glyphs->Sign(value).text(), QString(OemChar(value)));
        EXPECT_EQ(glyphs->HexPair(value).text(), QString::asprintf("%02X", code)) << "kept";
    }
}

TEST(HexGlyphs, TheTwoMainWindowViewersShareOneSet) {
    THexWindow flash, eeprom;
    HexWindowView first(flash), second(eeprom);
    EXPECT_EQ(HexGlyphs::For(first.font()).use_count(), 3) << "both viewers and this copy";
}

} // namespace
} // namespace zel::gui
