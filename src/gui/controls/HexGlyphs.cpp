#include "gui/controls/HexGlyphs.h"

#include "gui/controls/OemCharset.h"

#include <QTransform>

#include <map>

namespace zel::gui {

std::shared_ptr<HexGlyphs> HexGlyphs::For(const QFont& font) {
    // Held by the viewers only: a set goes with the last viewer of its font, so nothing laid
    // out outlives the application's font engines.
    static std::map<QString, std::weak_ptr<HexGlyphs>> sets;
    std::weak_ptr<HexGlyphs>& entry = sets[font.key()];
    std::shared_ptr<HexGlyphs> set = entry.lock();
    if (!set) {
        set = std::make_shared<HexGlyphs>(font);
        entry = set;
    }
    return set;
}

const QStaticText& HexGlyphs::Prepared(std::array<QStaticText, 256>& texts, std::bitset<256>& ready,
                                       std::uint8_t value, const QString& text) {
    QStaticText& t = texts[value];
    if (!ready[value]) {
        t.setText(text);
        t.setTextFormat(Qt::PlainText);
        t.setPerformanceHint(QStaticText::AggressiveCaching);
        t.prepare(QTransform(), font_);
        ready[value] = true;
    }
    return t;
}

const QStaticText& HexGlyphs::HexPair(std::uint8_t value) {
    if (hexPairsReady_[value])
        return hexPairs_[value];
    return Prepared(hexPairs_, hexPairsReady_, value, QString::asprintf("%02X", value));
}

const QStaticText& HexGlyphs::Sign(std::uint8_t value) {
    if (signsReady_[value])
        return signs_[value];
    return Prepared(signs_, signsReady_, value, QString(OemChar(value)));
}

} // namespace zel::gui
