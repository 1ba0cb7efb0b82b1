#include "gui/controls/HexWindowView.h"

#include "gui/controls/HexLineCopies.h"
#include "gui/controls/OemCharset.h"

#include "buffers/TextLines.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <map>
#include <optional>

namespace zel::gui {

namespace {

std::optional<TControlKey> ViewerKey(int key) {
    switch (key) {
    case Qt::Key_Backspace:
        return TControlKey::Backspace;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return TControlKey::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return TControlKey::Enter;
    case Qt::Key_Escape:
        return TControlKey::Escape;
    case Qt::Key_PageUp:
        return TControlKey::PageUp;
    case Qt::Key_PageDown:
        return TControlKey::PageDown;
    case Qt::Key_End:
        return TControlKey::End;
    case Qt::Key_Home:
        return TControlKey::Home;
    case Qt::Key_Left:
        return TControlKey::Left;
    case Qt::Key_Up:
        return TControlKey::Up;
    case Qt::Key_Right:
        return TControlKey::Right;
    case Qt::Key_Down:
        return TControlKey::Down;
    case Qt::Key_Control:
        return TControlKey::Control;
    case Qt::Key_F2:
        return TControlKey::SwitchColumn;
    default:
        return std::nullopt;
    }
}

bool BusyCursorShown() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && (cursor->shape() == Qt::WaitCursor || cursor->shape() == Qt::BusyCursor);
}

} // namespace

HexColours FlashViewerColours() {
    HexColours colours;
    colours.Back = QApplication::palette().color(QPalette::Button);
    colours.Label = QColor(0, 0, 128);
    return colours;
}

HexColours EEPROMViewerColours() {
    HexColours colours;
    colours.Back = QApplication::palette().color(QPalette::Button);
    colours.Label = QColor(0, 128, 0);
    return colours;
}

HexWindowView::HexWindowView(QWidget* parent)
    : HexWindowView(std::make_unique<THexWindow>(), parent) {}

HexWindowView::HexWindowView(std::unique_ptr<THexWindow> own, QWidget* parent)
    : HexWindowView(*own, parent) {
    own_ = std::move(own);
}

HexWindowView::HexWindowView(THexWindow& model, QWidget* parent)
    : QWidget(parent), model_(model), popup_(std::make_unique<QMenu>(this)) {
    // "Terminal" is a Windows font. DejaVu Sans Mono has every sign of the character column,
    // so one font file draws the viewer and no other font is searched for a missing sign. One
    // family only: a second one would be a fallback list, sorted by fontconfig at the first
    // draw. Where it is not installed, the style hint makes it fontconfig's fixed-pitch font.
    QFont fixed(QStringLiteral("DejaVu Sans Mono"), 10);
    fixed.setStyleHint(QFont::TypeWriter);
    setFont(fixed);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(150, 100);

    scrollBar_.setSingleStep(1);
    scrollBar_.setFocusPolicy(Qt::NoFocus);
    connect(&scrollBar_, &QScrollBar::actionTriggered, this, &HexWindowView::ScrollBarAction);
    connect(&scrollBar_, &QScrollBar::sliderReleased, this, [this] {
        model_.ScrollTo(TScrollCode::ThumbPosition, scrollBar_.sliderPosition(), false);
    });
    connect(popup_.get(), &QMenu::aboutToShow, this, &HexWindowView::UpdatePopupEntries);

    model_.OnRepaint = [this] {
        SyncScrollBar();
        Refresh();
    };
    UpdateMetrics();
    SyncScrollBar();
}

HexWindowView::~HexWindowView() {
    model_.OnRepaint = nullptr;
}

void HexWindowView::SetBuffer(THexList* buffer) {
    model_.SetData(buffer);
}
void HexWindowView::ShowBuffer(THexList* buffer) {
    if (buffer != model_.Data())
        model_.SetData(buffer);
    else
        model_.Repaint();
}

void HexWindowView::ResetView() {
    model_.ResetView();
}
void HexWindowView::ClearBuffer() {
    model_.ClearBuffer();
}
void HexWindowView::Repaint() {
    model_.Repaint();
}

namespace {

// Where a line's glyphs may reach: the line, and a line above and below it for glyphs that
// stand out of their line.
QRect LineBand(int y, int lineHeight, int width) {
    return {0, y - lineHeight, width, 3 * lineHeight};
}

// A picture's texts by line, each line's in drawing order.
std::map<int, std::vector<const THexText*>> Lines(const THexPicture& picture) {
    std::map<int, std::vector<const THexText*>> lines;
    for (const THexText& text : picture.Texts)
        lines[text.Y].push_back(&text);
    return lines;
}

bool SameTexts(const std::vector<const THexText*>& a, const std::vector<const THexText*>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const THexText* x, const THexText* y) { return *x == *y; });
}

} // namespace

void HexWindowView::Refresh() {
    THexPicture picture = model_.Draw();
    if (shown_ == picture)
        return;
    const QRegion changed = shown_ ? ChangedArea(*shown_, picture) : QRegion(rect());
    shown_ = std::move(picture);
    update(changed);
}

QRegion HexWindowView::ChangedArea(const THexPicture& before, const THexPicture& now) const {
    if (before.Width != now.Width || before.Height != now.Height)
        return rect();
    const int lineHeight = model_.Metrics().LineHeight;
    const int clientWidth = width() - scrollBar_.width();
    QRegion area;
    auto mark = [&](int y) { area += LineBand(y, lineHeight, clientWidth); };
    const auto was = Lines(before);
    const auto is = Lines(now);
    for (const auto& [y, texts] : was) {
        const auto line = is.find(y);
        if (line == is.end() || !SameTexts(texts, line->second))
            mark(y);
    }
    for (const auto& [y, texts] : is)
        if (!was.contains(y))
            mark(y);
    if (before.Frame != now.Frame) {
        for (const std::optional<THexRect>& frame : {before.Frame, now.Frame})
            if (frame)
                mark(frame->Y);
    }
    return area;
}

void HexWindowView::SetColours(const HexColours& colours) {
    colours_ = colours;
    update();
}

void HexWindowView::SetPopupMenu(std::function<QMenu*()> menu) {
    ownerMenu_ = std::move(menu);
}

void HexWindowView::SetPopupEntries(std::vector<HexPopupEntry> entries) {
    popup_->clear();
    entryActions_.clear();
    entries_ = std::move(entries);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].Caption.isEmpty()) {
            entryActions_.append(popup_->addSeparator());
            continue;
        }
        QAction* action = popup_->addAction(entries_[i].Caption);
        connect(action, &QAction::triggered, this, [this, i] {
            if (i < entries_.size() && entries_[i].Execute)
                entries_[i].Execute();
        });
        entryActions_.append(action);
    }
    UpdatePopupEntries();
}

void HexWindowView::UpdatePopupEntries() {
    for (qsizetype i = 0; i < entryActions_.size(); ++i) {
        const HexPopupEntry& entry = entries_[static_cast<std::size_t>(i)];
        if (!entry.Caption.isEmpty())
            entryActions_[i]->setEnabled(entry.Execute && (!entry.Enabled || entry.Enabled()));
    }
}

QString HexWindowView::HintString() const {
    const THexHintLines hint = model_.HintLines();
    QString text;
    for (std::size_t i = 0; i < hint.Lines.size(); ++i) {
        if (i > 0)
            text += QLatin1Char('\n');
        text +=
            QString::fromLatin1(hint.Lines[i].data(), static_cast<qsizetype>(hint.Lines[i].size()));
    }
    if (hint.Sign)
        text += OemChar(*hint.Sign);
    return text;
}

QSize HexWindowView::sizeHint() const {
    return {model_.PictureWidth() + scrollBar_.sizeHint().width(), 100};
}

QSize HexWindowView::minimumSizeHint() const {
    return {150, 100};
}

void HexWindowView::UpdateMetrics() {
    glyphs_ = HexGlyphs::For(font());
    model_.SetMetrics(glyphs_->Metrics());
    model_.SetClientHeight(height());
    updateGeometry();
}

void HexWindowView::SyncScrollBar() {
    const THexScrollBar bar = model_.ScrollBar();
    const QSignalBlocker block(&scrollBar_);
    scrollBar_.setRange(bar.Min, bar.Max);
    scrollBar_.setPageStep(bar.Page);
    if (!scrollBar_.isSliderDown())
        scrollBar_.setValue(bar.Position);
}

void HexWindowView::ScrollBarAction(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        model_.ScrollTo(TScrollCode::LineDown, 0, false);
        break;
    case QAbstractSlider::SliderSingleStepSub:
        model_.ScrollTo(TScrollCode::LineUp, 0, false);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        model_.ScrollTo(TScrollCode::PageDown, 0, false);
        break;
    case QAbstractSlider::SliderPageStepSub:
        model_.ScrollTo(TScrollCode::PageUp, 0, false);
        break;
    case QAbstractSlider::SliderToMinimum:
        model_.ScrollTo(TScrollCode::Top, 0, false);
        break;
    case QAbstractSlider::SliderToMaximum:
        model_.ScrollTo(TScrollCode::Bottom, 0, false);
        break;
    case QAbstractSlider::SliderMove:
        if (scrollBar_.isSliderDown())
            return; // dragging the thumb: nothing until it is released
        model_.ScrollTo(TScrollCode::ThumbPosition, scrollBar_.sliderPosition(), false);
        break;
    default:
        return;
    }
    // The model decides where the bar ends up; Qt would otherwise apply its own step.
    scrollBar_.setSliderPosition(model_.ScrollBar().Position);
}

QColor HexWindowView::RoleColour(THexColour role) const {
    switch (role) {
    case THexColour::Label:
        return colours_.Label;
    case THexColour::Data:
        return colours_.Data;
    case THexColour::Ascii:
        return colours_.Ascii;
    case THexColour::Error:
        return colours_.Error;
    case THexColour::Pass:
        return colours_.Pass;
    case THexColour::CursorText:
        return Qt::white;
    case THexColour::CursorBack:
    case THexColour::Frame:
        return Qt::black;
    case THexColour::HighlightText:
        return palette().color(QPalette::HighlightedText);
    case THexColour::Highlight:
        return palette().color(QPalette::Highlight);
    }
    return colours_.Data;
}

bool HexWindowView::event(QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        // Tab goes to the model first (it drops an entry in progress and says where the
        // focus goes); Ctrl+Tab is not focus navigation for Qt, so it arrives at
        // keyPressEvent anyway.
        auto* key = static_cast<QKeyEvent*>(e);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(key);
            return true;
        }
    }
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        QToolTip::showText(help->globalPos(), HintString(), this);
        return true;
    }
    if (e->type() == QEvent::ContextMenu) {
        auto* request = static_cast<QContextMenuEvent*>(e);
        QMenu* menu = ownerMenu_ ? ownerMenu_() : popup_.get();
        if (menu && !menu->isEmpty())
            menu->popup(request->globalPos());
        return true;
    }
    return QWidget::event(e);
}

void HexWindowView::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    const int clientWidth = width() - scrollBar_.width();
    p.fillRect(QRect(0, 0, clientWidth, height()), colours_.Back);
    p.setClipRect(QRect(0, 0, clientWidth, height()));
    p.setFont(font());
    const THexMetrics& m = model_.Metrics();

    // A line's texts lie side by side, so they are gathered into runs and drawn together; a
    // filled cell goes over what was drawn before it, so the runs are drawn first.
    THexPicture picture = model_.Draw();
    // Only lines that reach into the area asked for are drawn: a change of a few lines
    // repaints those few.
    const QRect area = e->rect();
    const QRect client(0, 0, clientWidth, height());
    HexLineCopies copies(p, e->region(), client, m.LineHeight, colours_.Back.alpha() == 255);
    const std::span<const THexText> texts(picture.Texts);
    for (std::size_t begin = 0; begin < texts.size();) {
        std::size_t end = begin + 1;
        while (end < texts.size() && texts[end].Y == texts[begin].Y)
            ++end;
        const std::span<const THexText> line = texts.subspan(begin, end - begin);
        begin = end;
        if (!LineBand(line[0].Y, m.LineHeight, clientWidth).intersects(area))
            continue;
        copies.Line(line[0].Y);
        // The head (the address) is drawn on each line: the rest may show what another shows.
        HexLineRest rest{line};
        QRectF headInk;
        const THexText& first = line[0];
        if (line.size() > 1 && first.Colour == THexColour::Label && !first.Back) {
            headInk = Draw(p, HexLineRest{line.first(1)}, copies);
            rest.Texts = line.subspan(1);
        } else if (const std::size_t space = first.Text.find(' ');
                   !first.Back && !first.Cells && space != std::string::npos && space > 0) {
            // A placeholder line: its first word is its address.
            if (const std::optional<qreal> pen = glyphs_->PlaceOf(first.Text, space)) {
                glyphs_->Place(first.Text, first.X, first.Y + glyphs_->Ascent(), runs_,
                               RoleColour(first.Colour), 0, space);
                headInk = Flush(p, copies);
                copies.Drawn(headInk);
                rest.From = space;
                rest.Pen = *pen;
            }
        }
        if (copies.Copy(rest, headInk))
            continue;
        copies.Offer(rest, headInk, Draw(p, rest, copies));
    }
    linesCopied_ = copies.Copies();
    if (picture.Frame) {
        p.setPen(RoleColour(THexColour::Frame));
        p.setBrush(Qt::NoBrush);
        p.drawRect(picture.Frame->X, picture.Frame->Y, picture.Frame->Width - 1,
                   picture.Frame->Height - 1);
    }
    shown_ = std::move(picture);
}

QRectF HexWindowView::Flush(QPainter& p, const HexLineCopies& copies) {
    const QRectF ink = copies.Active() ? runs_.Ink(*glyphs_, copies.Unscaled()) : QRectF();
    runs_.Draw(p, *glyphs_);
    return ink;
}

QRectF HexWindowView::Draw(QPainter& p, const HexLineRest& texts, HexLineCopies& copies) {
    const THexMetrics& m = model_.Metrics();
    QRectF ink;
    for (std::size_t i = 0; i < texts.Texts.size(); ++i) {
        const THexText& text = texts.Texts[i];
        const QColor colour = RoleColour(text.Colour);
        if (i == 0 && texts.From > 0) {
            // the rest of a text whose head was drawn apart
            glyphs_->Place(text.Text, text.X, text.Y + glyphs_->Ascent(), runs_, colour,
                           texts.From);
            continue;
        }
        if (text.Back) {
            ink |= Flush(p, copies);
            const QRect cell(text.X, text.Y, text.Width, m.LineHeight);
            p.fillRect(cell, RoleColour(*text.Back));
            ink |= QRectF(cell);
        }
        if (Gather(text, colour))
            continue;
        ink |= Flush(p, copies);
        copies.Unbounded(); // its glyphs are not known here
        p.setPen(colour);
        p.drawText(text.X, text.Y + glyphs_->Ascent(),
                   QString::fromLatin1(text.Text.data(), static_cast<qsizetype>(text.Text.size())));
    }
    ink |= Flush(p, copies);
    copies.Drawn(ink);
    return ink;
}

bool HexWindowView::Gather(const THexText& text, const QColor& colour) {
    if (text.Cells) {
        // One sign a cell: fall-back glyphs from other fonts must not shift the column.
        const int charWidth = model_.Metrics().CharWidth;
        for (std::size_t i = 0; i < text.Text.size(); ++i) {
            const QPointF cell(text.X + static_cast<int>(i) * charWidth, text.Y);
            for (const HexGlyph& g : glyphs_->Sign(static_cast<std::uint8_t>(text.Text[i])).Glyphs)
                runs_.Add(g.Font, colour, g.Glyph, cell + g.At);
        }
        return true;
    }
    // The model writes byte values as two upper-case digits: their glyphs are placed already.
    if (text.Text.size() == 2 && AllHexDigits(text.Text)) {
        const QPointF cell(text.X, text.Y);
        for (const HexGlyph& g : glyphs_->HexPair(HexByteAt(text.Text, 0)).Glyphs)
            runs_.Add(g.Font, colour, g.Glyph, cell + g.At);
        return true;
    }
    // Any other text (an address, an entry of one digit, a placeholder line) is drawn on the
    // font's ascent.
    return glyphs_->Place(text.Text, text.X, text.Y + glyphs_->Ascent(), runs_, colour);
}

void HexWindowView::resizeEvent(QResizeEvent*) {
    const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    scrollBar_.setGeometry(width() - barWidth, 0, barWidth, height());
    model_.SetClientHeight(height());
    update();
}

void HexWindowView::changeEvent(QEvent* e) {
    if (e->type() == QEvent::FontChange)
        UpdateMetrics();
    QWidget::changeEvent(e);
}

void HexWindowView::keyPressEvent(QKeyEvent* e) {
    if (e->modifiers() & Qt::AltModifier) {
        QWidget::keyPressEvent(e); // menu mnemonics and the window's shortcuts
        return;
    }
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
    if (const std::optional<TControlKey> key = ViewerKey(e->key())) {
        // Ctrl may have gone down while another control had the focus.
        const bool ctrl = (e->modifiers() & Qt::ControlModifier) != 0;
        if (*key != TControlKey::Control && ctrl != model_.CtrlDown()) {
            if (ctrl)
                model_.KeyDown(TControlKey::Control);
            else
                model_.KeyUp(TControlKey::Control);
        }
        const THexKeyResult result = model_.KeyDown(*key);
        if (result == THexKeyResult::FocusNext)
            focusNextPrevChild(e->key() != Qt::Key_Backtab);
        if (result == THexKeyResult::FocusParent) {
            if (QWidget* parent = parentWidget()) {
                parent->setFocus(Qt::TabFocusReason);
                QCoreApplication::postEvent(
                    parent, std::make_unique<QKeyEvent>(e->type(), e->key(), e->modifiers(),
                                                        e->text(), e->isAutoRepeat(), e->count())
                                .release());
            }
        }
        e->accept();
        return;
    }
    bool typed = false;
    for (const QChar c : e->text()) {
        const std::optional<std::uint8_t> code = OemCode(c);
        if (code && *code >= 32) {
            model_.KeyPress(*code);
            typed = true;
        }
    }
    if (typed)
        e->accept();
    else
        QWidget::keyPressEvent(e);
}

void HexWindowView::keyReleaseEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Control)
        model_.KeyUp(TControlKey::Control);
    QWidget::keyReleaseEvent(e);
}

void HexWindowView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    const QPoint at = e->position().toPoint();
    model_.MouseDown(at.x(), at.y());
}

void HexWindowView::mouseMoveEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    if (model_.MouseMove(at.x(), at.y(), BusyCursorShown()) && QToolTip::isVisible()) {
        // Re-show the hint so it follows the pointer to the new byte.
        QToolTip::hideText();
        QToolTip::showText(e->globalPosition().toPoint(), HintString(), this);
    }
    QWidget::mouseMoveEvent(e);
}

void HexWindowView::wheelEvent(QWheelEvent* e) {
    model_.Wheel(e->angleDelta().y());
    e->accept();
}

void HexWindowView::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    model_.FocusEnter();
}

void HexWindowView::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    model_.FocusExit();
}

} // namespace zel::gui
