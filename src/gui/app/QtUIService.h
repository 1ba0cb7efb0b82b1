#pragma once
// The UI service of the window program: real message boxes, file dialogs and clipboard, and
// modal forms shown by the Qt view registered for the form's type.

#include "gui/app/UserEntry.h"
#include "ui/UIService.h"

#include <functional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

class QWidget;

namespace zel::gui {

class QtUIService : public IUIService {
public:
    explicit QtUIService(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }
    // Where the dialogs' user input goes: the window model's dispatch (empty: none).
    void SetUserEntry(TUserEntry entry) { entry_ = std::move(entry); }

    // Each subsystem's Qt folder registers the views of its forms once at start. A view is
    // called as view(Form& model, QWidget* parent, const TUserEntry& entry): it builds the
    // dialog of the model, runs it modally and returns its result. It copies the model's
    // state, forwards user input to it (through UserEntry with `entry`) and sets the model's
    // ModalResult when it closes.
    template <class Form, class View> void RegisterFormView(View view) {
        static_assert(std::is_base_of_v<TFormModel, Form>);
        views_[std::type_index(typeid(Form))] =
            [view = std::move(view)](TFormModel& form, QWidget* parent, const TUserEntry& entry) {
                // Found by the form's own type, so it is a Form.
                return view(static_cast<Form&>(form), parent, entry);
            };
    }
    template <class Form> bool HasFormView() const {
        return views_.contains(std::type_index(typeid(Form)));
    }
    bool CanShow(const std::type_info& form) const override {
        return views_.contains(std::type_index(form));
    }

    TModalResult MessageDlg(std::string_view text, TMsgDlgType type, std::uint32_t buttons,
                            std::string_view caption = {},
                            std::uint32_t defaultButton = 0) override;
    TModalResult ShowModal(TFormModel& form) override;
    std::optional<TFileDialogResult> OpenFileDialog(const TFileDialogRequest& req) override;
    std::optional<TFileDialogResult> SaveFileDialog(const TFileDialogRequest& req) override;
    void SetClipboardText(std::string_view text) override;
    bool ShiftDown() override;
    bool OpenDocument(std::string_view target) override;

private:
    QWidget* parent_;
    TUserEntry entry_;
    std::unordered_map<std::type_index,
                       std::function<TModalResult(TFormModel&, QWidget*, const TUserEntry&)>>
        views_;
};

// "Name|*.a;*.b|All|*.*" as Qt's filter list "Name (*.a *.b);;All (*.*)".
std::string QtFilter(std::string_view filter);

} // namespace zel::gui
