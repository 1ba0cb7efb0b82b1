#include "gui/controls/HexEditView.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>

namespace zel::gui {

namespace {

std::optional<std::string> ClipboardText(QClipboard::Mode mode) {
    const QString text = QGuiApplication::clipboard()->text(mode);
    if (text.isEmpty())
        return std::nullopt;
    return text.toStdString();
}

constexpr char Backspace = 8;
constexpr char CtrlDel = 127; // what Ctrl+Backspace types: no digit, so never let through

} // namespace

HexEditView::HexEditView(QWidget* parent)
    : QLineEdit(parent), own_(std::make_unique<THexEdit>()), model_(own_.get()) {
    Attach();
}

HexEditView::HexEditView(THexEdit& model, QWidget* parent) : QLineEdit(parent), model_(&model) {
    Attach();
}

HexEditView::~HexEditView() {
    model_->OnChange = nullptr;
    model_->ClipboardText = nullptr;
}

void HexEditView::Attach() {
    // Dropped text would bypass the filter.
    setAcceptDrops(false);
    setDragEnabled(false);
    model_->ClipboardText = [] { return ClipboardText(QClipboard::Clipboard); };
    model_->OnChange = [this] { ShowModel(); };
    ShowModel();
}

void HexEditView::ShowModel() {
    const QSignalBlocker block(this);
    const QString text = QString::fromStdString(model_->Text());
    if (QLineEdit::text() != text)
        setText(text);
    if (model_->SelLength() > 0)
        setSelection(model_->SelStart(), model_->SelLength());
    else
        setCursorPosition(model_->SelStart());
}

void HexEditView::TellModel() {
    model_->SetText(text().toStdString());
    if (hasSelectedText())
        model_->SetSelection(selectionStart(), static_cast<int>(selectedText().size()));
    else
        model_->SetSelection(cursorPosition(), 0);
}

void HexEditView::AfterEdit(const QString& before) {
    TellModel();
    if (text() != before)
        emit valueEdited();
}

void HexEditView::keyPressEvent(QKeyEvent* e) {
    TellModel();
    const QString before = text();
    const Qt::KeyboardModifiers mods = e->modifiers();
    const bool ctrl = (mods & Qt::ControlModifier) != 0;
    const bool shift = (mods & Qt::ShiftModifier) != 0;

    switch (e->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Insert: {
        const TControlKey key =
            e->key() == Qt::Key_Delete ? TControlKey::Delete : TControlKey::Insert;
        if (model_->KeyDown(key, shift, ctrl)) {
            QLineEdit::keyPressEvent(e);
            AfterEdit(before);
        }
        e->accept();
        return;
    }
    case Qt::Key_Backspace:
        // With Ctrl or Alt it removes a word or undoes: never a single character.
        if (model_->KeyPress(ctrl || (mods & Qt::AltModifier) ? CtrlDel : Backspace)) {
            QLineEdit::keyPressEvent(e);
            AfterEdit(before);
        }
        e->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // Swallowed by the box; the dialog still sees them for its default and cancel buttons.
        e->ignore();
        return;
    default:
        break;
    }

    // Ctrl with a letter types a control character (Ctrl+C is 3, Ctrl+V 22, Ctrl+X 24).
    std::optional<char> typed;
    if (ctrl && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
        typed = static_cast<char>(e->key() - Qt::Key_A + 1);
    else if (!e->text().isEmpty() && !(mods & Qt::AltModifier)) {
        const QChar c = e->text().front();
        typed = c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '\x7F';
    }
    if (!typed) {
        QLineEdit::keyPressEvent(e); // keys that move the caret or select
        return;
    }
    const std::optional<char> pass = model_->KeyPress(*typed);
    if (pass) {
        if (*pass == *typed) {
            QLineEdit::keyPressEvent(e);
        } else {
            QKeyEvent upper(e->type(), e->key(), mods, QString(QLatin1Char(*pass)),
                            e->isAutoRepeat(), e->count());
            QLineEdit::keyPressEvent(&upper);
        }
        AfterEdit(before);
    }
    e->accept();
}

void HexEditView::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    TellModel();
    model_->FocusEnter();
}

void HexEditView::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    const QString before = text();
    TellModel();
    model_->FocusExit();
    if (text() != before)
        emit valueEdited();
}

// Cut and Delete both take the selection away, so the model's cut test decides for both.
void HexEditView::FilteredRemove(void (QLineEdit::*remove)()) {
    TellModel();
    if (hasSelectedText() && model_->CutAllowed()) {
        const QString before = text();
        (this->*remove)();
        AfterEdit(before);
    }
}

void HexEditView::FilteredPaste() {
    TellModel();
    if (model_->PasteAllowed(ClipboardText(QClipboard::Clipboard))) {
        const QString before = text();
        paste();
        AfterEdit(before);
    }
}

void HexEditView::contextMenuEvent(QContextMenuEvent* e) {
    // The box's own menu, with cut, paste and delete going through the model; undo and redo
    // are not offered, as their keys are not let through either.
    QMenu menu(this);
    QAction* cutAction =
        menu.addAction(tr("Cu&t"), this, [this] { FilteredRemove(&QLineEdit::cut); });
    cutAction->setShortcut(QKeySequence::Cut);
    QAction* copyAction = menu.addAction(tr("&Copy"), this, &QLineEdit::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    QAction* pasteAction = menu.addAction(tr("&Paste"), this, &HexEditView::FilteredPaste);
    pasteAction->setShortcut(QKeySequence::Paste);
    QAction* deleteAction =
        menu.addAction(tr("Delete"), this, [this] { FilteredRemove(&QLineEdit::del); });
    menu.addSeparator();
    QAction* selectAction = menu.addAction(tr("Select All"), this, &QLineEdit::selectAll);
    selectAction->setShortcut(QKeySequence::SelectAll);

    TellModel();
    const bool editable = !isReadOnly();
    cutAction->setEnabled(editable && hasSelectedText() && model_->CutAllowed());
    copyAction->setEnabled(hasSelectedText() && echoMode() == QLineEdit::Normal);
    pasteAction->setEnabled(editable && model_->PasteAllowed(ClipboardText(QClipboard::Clipboard)));
    deleteAction->setEnabled(editable && hasSelectedText() && model_->CutAllowed());
    selectAction->setEnabled(!text().isEmpty());
    menu.exec(e->globalPos());
}

void HexEditView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::MiddleButton) {
        // The middle button pastes the primary selection where it was pressed.
        const bool supported = QGuiApplication::clipboard()->supportsSelection();
        deselect();
        TellModel();
        if (!supported || !model_->PasteAllowed(ClipboardText(QClipboard::Selection))) {
            e->accept();
            return;
        }
        const QString before = text();
        QLineEdit::mouseReleaseEvent(e);
        AfterEdit(before);
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

void HexEditView::inputMethodEvent(QInputMethodEvent* e) {
    // Composed text arrives whole; let it in only as a paste of that text would be.
    TellModel();
    const std::string commit = e->commitString().toUpper().toStdString();
    if (!e->preeditString().isEmpty() || e->replacementLength() != 0 ||
        (!commit.empty() && !model_->PasteAllowed(commit))) {
        e->accept();
        return;
    }
    const QString before = text();
    QInputMethodEvent upper(e->preeditString(), e->attributes());
    upper.setCommitString(QString::fromStdString(commit));
    QLineEdit::inputMethodEvent(&upper);
    AfterEdit(before);
}

} // namespace zel::gui
