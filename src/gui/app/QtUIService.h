#pragma once
// The UI service of the window program: real message boxes, file dialogs and clipboard, and
// modal forms shown by the Qt view registered under the form's FormName.

#include "ui/UIService.h"

#include <functional>
#include <map>
#include <string>

class QWidget;

namespace zel::gui {

// Builds the view of a form's view-model, runs it modally and returns its result. The view
// copies the model's state, forwards user input to it (through UserEntry) and sets the
// model's ModalResult when it closes.
using FormViewRunner = std::function<TModalResult(TFormModel& form, QWidget* parent)>;

class QtUIService : public IUIService {
public:
    explicit QtUIService(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }

    // Each subsystem's Qt folder registers the views of its forms once at start.
    void RegisterFormView(std::string formName, FormViewRunner runner);
    bool HasFormView(const std::string& formName) const;

    TModalResult MessageDlg(std::string_view text, TMsgDlgType type, std::uint32_t buttons,
                            std::string_view caption = {}) override;
    TModalResult ShowModal(TFormModel& form) override;
    std::optional<TFileDialogResult> OpenFileDialog(const TFileDialogRequest& req) override;
    std::optional<TFileDialogResult> SaveFileDialog(const TFileDialogRequest& req) override;
    void SetClipboardText(std::string_view text) override;
    bool ShiftDown() override;
    bool OpenDocument(std::string_view target) override;

private:
    QWidget* parent_;
    std::map<std::string, FormViewRunner> views_;
};

// "Name|*.a;*.b|All|*.*" as Qt's filter list "Name (*.a *.b);;All (*.*)".
std::string QtFilter(std::string_view filter);

} // namespace zel::gui
