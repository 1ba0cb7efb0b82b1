#pragma once
// The glyphs a hex viewer draws, kept per font and shared by every viewer using it. Laying out
// a text costs far more than drawing its glyphs, so the viewer lays out only two kinds of text:
// - once per font, one line holding every pair of the hex alphabet (the digits, 'X' and the
//   space), which gives each character's glyph and the distance from it to any next one: an
//   address, a byte value or a placeholder line is then placed glyph by glyph exactly where a
//   layout of that text would put it;
// - each byte value's sign of the character column, when it is first drawn (a sign may come
//   from a fall-back font).
// A line is drawn as a few glyph runs (neighbouring glyphs of one colour and font) instead of a
// text a cell.

#include "controls/HexWindow.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRawFont>
#include <QRectF>

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class QPainter;

namespace zel::gui {

// One glyph: its font (an index into HexGlyphs::Font), and where it goes from the top left of
// the text's cell.
struct HexGlyph {
    int Font = 0;
    quint32 Glyph = 0;
    QPointF At;
};

// A byte value's text (its two digits, or its sign) and the glyphs that draw it.
struct HexGlyphText {
    QString Text;
    std::vector<HexGlyph> Glyphs;

    const QString& text() const { return Text; } // as the static text it took the place of
};

class HexGlyphs {
public:
    // The set for `font`, shared with every other holder of that font's set while one lives.
    static std::shared_ptr<HexGlyphs> For(const QFont& font);

    explicit HexGlyphs(const QFont& font);

    // The viewer's widths and line height in this font.
    const THexMetrics& Metrics() const { return metrics_; }
    // The font's ascent as QFontMetrics gives it: the baseline of a text drawn at the top of
    // its cell plus the ascent.
    int Ascent() const { return ascent_; }
    // Appends the glyphs of `text` placed from x on `baseline`, as a layout of the text drawn
    // there would place them; of its characters `from` .. `to` only, where the whole text
    // would place them. False, with nothing appended, for a character outside the hex
    // alphabet or a font whose alphabet does not lay out one glyph a character.
    bool Place(std::string_view text, qreal x, qreal baseline, class HexGlyphRuns& runs,
               const QColor& colour, std::size_t from = 0, std::size_t to = std::string_view::npos);
    // Where Place puts the character `at` of `text`, from the text's x; nothing where Place
    // would fail.
    std::optional<qreal> PlaceOf(std::string_view text, std::size_t at);
    // A byte value as two upper-case digits, and as its sign of the character column.
    const HexGlyphText& HexPair(std::uint8_t value);
    const HexGlyphText& Sign(std::uint8_t value);

    // The fonts the glyphs are in; 0 is the font's own.
    const QRawFont& Font(int index) const { return fonts_[static_cast<std::size_t>(index)]; }

private:
    static constexpr std::string_view Alphabet = "0123456789ABCDEFX ";
    static constexpr std::size_t AlphabetSize = Alphabet.size();

    void LayOutAlphabet();
    int FontIndex(const QRawFont& font);
    void LayOut(HexGlyphText& text);

    QFont font_;
    THexMetrics metrics_;
    int ascent_ = 0;
    bool alphabetLaidOut_ = false;
    bool alphabetUsable_ = false;
    int alphabetFont_ = 0;
    qreal baseline_ = 0;            // of a text laid out from the top of its cell
    qreal firstX_ = 0;              // the first glyph's place from the start of the text
    std::array<int, 256> symbol_{}; // character -> index into Alphabet + 1, 0 for none
    std::array<quint32, AlphabetSize> glyph_{};
    // advance_[a][b]: from the glyph of symbol a to that of symbol b following it
    std::array<std::array<qreal, AlphabetSize>, AlphabetSize> advance_{};
    std::vector<QRawFont> fonts_;
    std::array<HexGlyphText, 256> hexPairs_;
    std::array<HexGlyphText, 256> signs_;
    std::bitset<256> hexPairsReady_;
    std::bitset<256> signsReady_;
};

// The glyphs gathered for a line, drawn as runs of neighbouring glyphs in one font and colour.
class HexGlyphRuns {
public:
    void Add(int font, const QColor& colour, quint32 glyph, QPointF at);
    bool Empty() const { return used_ == 0; }
    // Where the glyphs gathered may leave ink: each glyph's bitmap box, placed as the raster
    // engine places it when drawn `unscaled`; drawn at another scale its bitmap is made for
    // that size, and two pixels more on each side are allowed. Ask before Draw, which starts
    // again.
    QRectF Ink(const HexGlyphs& glyphs, bool unscaled) const;
    // Draws the runs gathered, in the order their glyphs came, and starts again.
    void Draw(QPainter& p, const HexGlyphs& glyphs);

private:
    struct Run {
        int Font = 0;
        QColor Colour;
        std::vector<quint32> Glyphs;
        std::vector<QPointF> Positions;
    };
    std::vector<Run> runs_; // kept with their storage between lines
    std::size_t used_ = 0;
};

} // namespace zel::gui
