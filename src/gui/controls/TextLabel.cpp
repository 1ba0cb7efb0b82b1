#include "gui/controls/TextLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStyle>
#include <QTextDocument>

namespace zel::gui {

bool TextLabel::OneLayoutAnswers() const {
    const QString shown = text();
    if (shown.isEmpty() || wordWrap() || shown.contains(u'&'))
        return false;
    if (textFormat() == Qt::RichText || textFormat() == Qt::MarkdownText ||
        (textFormat() == Qt::AutoText && Qt::mightBeRichText(shown)))
        return false;
    // A picture, pixmap or movie clears the text, so a label with text shows none of them.
    return !(textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard));
}

TextLabel::TKey TextLabel::Key() const {
    return {text(),   wordWrap(), textFormat(), textInteractionFlags(), font(),       alignment(),
            margin(), indent(),   frameWidth(), contentsMargins(),      minimumSize()};
}

// The size QLabel finds for plain text that does not wrap: the text's box with room for a width of
// 2000, widened by the margin, the indent on the aligned side and the contents margins.
QSize TextLabel::OneLayoutSize() const {
    const QFontMetrics fm = fontMetrics();
    const QString shown = text();
    const QMargins contents = contentsMargins();
    const QSize contentsMargin(contents.left() + contents.right(),
                               contents.top() + contents.bottom());
    int hextra = 2 * margin();
    int vextra = hextra;
    const Qt::Alignment align = QStyle::visualAlignment(
        shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, alignment());
    int m = indent();
    if (m < 0 && frameWidth())
        m = fm.horizontalAdvance(u'x') - margin() * 2;
    if (m > 0) {
        if (align & (Qt::AlignLeft | Qt::AlignRight))
            hextra += m;
        if (align & (Qt::AlignTop | Qt::AlignBottom))
            vextra += m;
    }
    // Centring is left out, as QLabel does, so that no half pixel is rounded into the size; QLabel
    // always expands tabs.
    const int flags =
        static_cast<int>(align & ~(Qt::AlignVCenter | Qt::AlignHCenter)) | Qt::TextExpandTabs;
    int w = minimumWidth() > 0 ? minimumWidth() : 2000;
    w -= hextra + contentsMargin.width();
    const QRect br = fm.boundingRect(0, 0, w, 2000, flags, shown);
    textWidth_ = br.width();
    const QSize contentsSize(br.width() + hextra, br.height() + vextra);
    return (contentsSize + contentsMargin).expandedTo(minimumSize());
}

// A font's metrics change with the screen it is shown on, which the font itself may not tell.
void TextLabel::changeEvent(QEvent* e) {
    valid_ = false;
    QLabel::changeEvent(e);
}

bool TextLabel::event(QEvent* e) {
    if (e->type() == QEvent::ScreenChangeInternal)
        valid_ = false;
    return QLabel::event(e);
}

QSize TextLabel::minimumSizeHint() const {
    ensurePolished();
    TKey key = Key();
    if (!valid_ || !(key == key_)) {
        key_ = std::move(key);
        answers_ = OneLayoutAnswers();
        if (answers_)
            size_ = OneLayoutSize();
        valid_ = true;
    }
    return answers_ ? size_ : QLabel::minimumSizeHint();
}

QSize TextLabel::sizeHint() const {
    // QLabel finds its size hint together with its minimum; the one layout answers both alike.
    const QSize minimum = TextLabel::minimumSizeHint();
    return answers_ ? minimum : QLabel::sizeHint();
}

QString TextLabel::ElidedText(Qt::TextElideMode mode, int width) const {
    const QString whole = text();
    // The box is the widest line rounded up, so a text of one line that fits in it fits in width.
    // Tabs are expanded in the box but not when cut; U+009C separates the variants of a text.
    TextLabel::minimumSizeHint();
    if (answers_ && textWidth_ <= width && !whole.contains(u'\n') && !whole.contains(u'\t') &&
        !whole.contains(QChar(0x9c)) && !whole.contains(QChar::LineSeparator) &&
        !whole.contains(QChar::ParagraphSeparator))
        return whole;
    return fontMetrics().elidedText(whole, mode, width);
}

} // namespace zel::gui
