#pragma once
// An input box: a caption, a prompt, one line of text, OK and Cancel.

#include "ui/UIService.h"

#include <optional>
#include <string>

namespace zel {

class TInputBoxForm : public TFormModel {
public:
    std::string Prompt;
    std::string Text;

    // Shows the box; the text on OK, nothing on Cancel.
    static std::optional<std::string> Ask(IUIService& ui, std::string caption, std::string prompt,
                                          std::string text = {}) {
        TInputBoxForm form;
        form.Caption = std::move(caption);
        form.Prompt = std::move(prompt);
        form.Text = std::move(text);
        if (ui.ShowModal(form) != TModalResult::mrOk)
            return std::nullopt;
        return form.Text;
    }
};

} // namespace zel
