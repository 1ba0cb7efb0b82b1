#include "gui/controls/HexGlyphs.h"

#include "gui/controls/OemCharset.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <map>

namespace zel::gui {

namespace {

// A text laid out as a static text of the viewer would be: one line from the top left, its
// leading included.
QList<QGlyphRun> LaidOut(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLeadingIncluded(true);
    line.setLineWidth(1e6);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    return layout.glyphRuns();
}

// Every ordered pair of the symbols 0 .. count - 1 once, as neighbours: the Lyndon words of
// length 1 and 2 in order, and the first symbol again to close the cycle.
std::vector<std::size_t> EveryPair(std::size_t count) {
    std::vector<std::size_t> sequence;
    sequence.reserve(count * count + 1);
    for (std::size_t a = 0; a < count; ++a) {
        sequence.push_back(a);
        for (std::size_t b = a + 1; b < count; ++b) {
            sequence.push_back(a);
            sequence.push_back(b);
        }
    }
    sequence.push_back(0);
    return sequence;
}

} // namespace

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

HexGlyphs::HexGlyphs(const QFont& font) : font_(font) {
    const QFontMetrics fm(font_);
    metrics_.AddressWidth = fm.horizontalAdvance(QStringLiteral("AAAAAAAA "));
    metrics_.AddressHitWidth = fm.horizontalAdvance(QStringLiteral("AAAAAAAAA"));
    metrics_.ByteWidth = fm.horizontalAdvance(QStringLiteral("AAA"));
    metrics_.DigitsWidth = fm.horizontalAdvance(QStringLiteral("AA"));
    metrics_.CharWidth = fm.horizontalAdvance(QLatin1Char('A'));
    metrics_.LineHeight = fm.height();
    ascent_ = fm.ascent();
    for (std::size_t i = 0; i < AlphabetSize; ++i)
        symbol_[static_cast<unsigned char>(Alphabet[i])] = static_cast<int>(i) + 1;
}

int HexGlyphs::FontIndex(const QRawFont& font) {
    for (std::size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i] == font)
            return static_cast<int>(i);
    fonts_.push_back(font);
    return static_cast<int>(fonts_.size()) - 1;
}

void HexGlyphs::LayOutAlphabet() {
    if (alphabetLaidOut_)
        return;
    alphabetLaidOut_ = true;
    const std::vector<std::size_t> sequence = EveryPair(AlphabetSize);
    QString text;
    text.reserve(static_cast<qsizetype>(sequence.size()));
    for (std::size_t s : sequence)
        text += QLatin1Char(Alphabet[s]);
    const QList<QGlyphRun> runs = LaidOut(text, font_);
    // One glyph a character, all in one font: otherwise a glyph cannot be told by its
    // character alone, and the texts are laid out one by one.
    if (runs.size() != 1 || runs[0].glyphIndexes().size() != text.size())
        return;
    const QList<quint32> glyphs = runs[0].glyphIndexes();
    const QList<QPointF> positions = runs[0].positions();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const std::size_t s = sequence[static_cast<std::size_t>(i)];
        if (i > 0 && positions[i].x() < positions[i - 1].x())
            return; // not laid out left to right
        glyph_[s] = glyphs[i];
        if (i + 1 < text.size())
            advance_[s][sequence[static_cast<std::size_t>(i) + 1]] =
                positions[i + 1].x() - positions[i].x();
    }
    firstX_ = positions[0].x();
    baseline_ = positions[0].y();
    alphabetFont_ = FontIndex(runs[0].rawFont());
    alphabetUsable_ = true;
}

std::optional<qreal> HexGlyphs::PlaceOf(std::string_view text, std::size_t at) {
    LayOutAlphabet();
    if (!alphabetUsable_ || at >= text.size())
        return std::nullopt;
    for (char c : text)
        if (symbol_[static_cast<unsigned char>(c)] == 0)
            return std::nullopt;
    qreal x = firstX_;
    for (std::size_t i = 0; i < at; ++i)
        x += advance_[static_cast<std::size_t>(symbol_[static_cast<unsigned char>(text[i])] - 1)]
                     [static_cast<std::size_t>(symbol_[static_cast<unsigned char>(text[i + 1])] -
                                               1)];
    return x;
}

bool HexGlyphs::Place(std::string_view text, qreal x, qreal baseline, HexGlyphRuns& runs,
                      const QColor& colour, std::size_t from, std::size_t to) {
    LayOutAlphabet();
    if (!alphabetUsable_)
        return false;
    for (char c : text)
        if (symbol_[static_cast<unsigned char>(c)] == 0)
            return false;
    to = std::min(to, text.size());
    qreal at = x + firstX_;
    for (std::size_t i = 0; i < to; ++i) {
        const auto s = static_cast<std::size_t>(symbol_[static_cast<unsigned char>(text[i])] - 1);
        if (i >= from && text[i] != ' ')
            runs.Add(alphabetFont_, colour, glyph_[s], QPointF(at, baseline));
        if (i + 1 < text.size())
            at += advance_[s][static_cast<std::size_t>(
                symbol_[static_cast<unsigned char>(text[i + 1])] - 1)];
    }
    return true;
}

void HexGlyphs::LayOut(HexGlyphText& text) {
    for (const QGlyphRun& run : LaidOut(text.Text, font_)) {
        const int font = FontIndex(run.rawFont());
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i)
            text.Glyphs.push_back({font, glyphs[i], positions[i]});
    }
}

const HexGlyphText& HexGlyphs::HexPair(std::uint8_t value) {
    HexGlyphText& pair = hexPairs_[value];
    if (hexPairsReady_[value])
        return pair;
    hexPairsReady_[value] = true;
    pair.Text = QString::asprintf("%02X", value);
    LayOutAlphabet();
    if (!alphabetUsable_) {
        LayOut(pair);
        return pair;
    }
    const auto high = static_cast<std::size_t>(value >> 4);
    const auto low = static_cast<std::size_t>(value & 15);
    pair.Glyphs = {{alphabetFont_, glyph_[high], QPointF(firstX_, baseline_)},
                   {alphabetFont_, glyph_[low], QPointF(firstX_ + advance_[high][low], baseline_)}};
    return pair;
}

const HexGlyphText& HexGlyphs::Sign(std::uint8_t value) {
    HexGlyphText& sign = signs_[value];
    if (!signsReady_[value]) {
        signsReady_[value] = true;
        sign.Text = QString(OemChar(value));
        LayOut(sign);
    }
    return sign;
}

void HexGlyphRuns::Add(int font, const QColor& colour, quint32 glyph, QPointF at) {
    // Glyphs of neighbouring signs may touch, so the order they are drawn in stays: a glyph
    // joins the run before it only.
    if (used_ == 0 || runs_[used_ - 1].Font != font || runs_[used_ - 1].Colour != colour) {
        if (used_ == runs_.size())
            runs_.emplace_back();
        runs_[used_].Font = font;
        runs_[used_].Colour = colour;
        ++used_;
    }
    Run& run = runs_[used_ - 1];
    run.Glyphs.push_back(glyph);
    run.Positions.push_back(at);
}

QRectF HexGlyphRuns::Ink(const HexGlyphs& glyphs, bool unscaled) const {
    // A glyph's box is the bitmap it is drawn from; the advances measured when the text was
    // laid out keep it, so asking loads no glyph.
    QRectF ink;
    for (std::size_t i = 0; i < used_; ++i) {
        const Run& run = runs_[i];
        const QRawFont& font = glyphs.Font(run.Font);
        for (std::size_t g = 0; g < run.Glyphs.size(); ++g) {
            const QRectF box = font.boundingRect(run.Glyphs[g]);
            if (box.isEmpty())
                continue;
            const QPointF at = run.Positions[g];
            if (!unscaled) {
                ink |= box.translated(at).adjusted(-2, -2, 2, 2);
                continue;
            }
            // Across, the bitmap starts in the pixel the place is in; between pixels it is
            // made for the place's fraction and may reach a pixel further. Down, a place
            // between pixels is rounded either way.
            const qreal x = std::floor(at.x());
            const qreal dx = at.x() == x ? 0 : 1;
            const qreal dy = at.y() == std::floor(at.y()) ? 0 : 1;
            ink |= box.translated(x, at.y()).adjusted(0, -dy, dx, dy);
        }
    }
    return ink;
}

void HexGlyphRuns::Draw(QPainter& p, const HexGlyphs& glyphs) {
    for (std::size_t i = 0; i < used_; ++i) {
        Run& run = runs_[i];
        QGlyphRun glyphRun;
        glyphRun.setRawFont(glyphs.Font(run.Font));
        glyphRun.setRawData(run.Glyphs.data(), run.Positions.data(),
                            static_cast<int>(run.Glyphs.size()));
        p.setPen(run.Colour);
        p.drawGlyphRun(QPointF(0, 0), glyphRun);
        run.Glyphs.clear();
        run.Positions.clear();
    }
    used_ = 0;
}

} // namespace zel::gui
