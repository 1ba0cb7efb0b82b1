#pragma once
// The numeric edit box: a QLineEdit that asks its THexEdit model before letting a keystroke,
// a cut or a paste through, and normalises its text when it loses the focus.

#include "controls/HexEdit.h"

#include <QLineEdit>

#include <memory>

namespace zel::gui {

class HexEditView : public QLineEdit {
    Q_OBJECT
public:
    // With a model of its own.
    explicit HexEditView(QWidget* parent = nullptr);
    // Showing a model owned by a form's view-model; the model must outlive the view.
    explicit HexEditView(THexEdit& model, QWidget* parent = nullptr);
    ~HexEditView() override;

    THexEdit& Model() { return *model_; }
    // Copies the model's text and selection into the box (after the owner wrote Value etc.).
    void ShowModel();

signals:
    // The user changed the text (typing, cut, paste, or the normalising on focus loss).
    void valueEdited();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;

private:
    void Attach();
    void TellModel(); // copies the box's text and selection into the model
    void AfterEdit(const QString& before);
    void FilteredRemove(void (QLineEdit::*remove)()); // cut or del
    void FilteredPaste();

    std::unique_ptr<THexEdit> own_;
    THexEdit* model_;
};

} // namespace zel::gui
