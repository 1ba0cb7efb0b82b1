#pragma once
// The laid-out texts a hex viewer draws: the 256 byte values as two hex digits and as signs
// of the character column. Laying out a text costs far more than drawing it, and both main
// window viewers use the same font, so one set per font is shared by every viewer using it,
// and each text is laid out when it is first drawn.

#include <QFont>
#include <QStaticText>

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>

namespace zel::gui {

class HexGlyphs {
public:
    // The set for `font`, shared with every other holder of that font's set while one lives.
    static std::shared_ptr<HexGlyphs> For(const QFont& font);

    explicit HexGlyphs(const QFont& font) : font_(font) {}
    const QStaticText& HexPair(std::uint8_t value);
    const QStaticText& Sign(std::uint8_t value);

private:
    const QStaticText& Prepared(std::array<QStaticText, 256>& texts, std::bitset<256>& ready,
                                std::uint8_t value, const QString& text);

    QFont font_;
    std::array<QStaticText, 256> hexPairs_;
    std::array<QStaticText, 256> signs_;
    std::bitset<256> hexPairsReady_;
    std::bitset<256> signsReady_;
};

} // namespace zel::gui
