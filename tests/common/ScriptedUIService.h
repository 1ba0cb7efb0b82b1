#pragma once
// An IUIService that answers as a test (or batch mode) says and records every request, so
// no test ever waits on a box. Unscripted questions get DefaultAnswer; unscripted forms get
// mrCancel, unscripted file dialogs are cancelled.

#include "ui/UIService.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace zel {

class TScriptedUIService : public IUIService {
public:
    struct TMessage {
        std::string Text;
        TMsgDlgType Type;
        std::uint32_t Buttons;
        std::string Caption;
        std::uint32_t DefaultButton; // 0: the box's own choice
    };

    // Answers for MessageDlg, used in order.
    std::deque<TModalResult> Answers;
    TModalResult DefaultAnswer = TModalResult::mrOk;
    std::vector<TMessage> Messages;
    // Runs as each box is shown (to look at the caller's state at that moment).
    std::function<void()> OnMessage;

    // Answers a form of class Form: answer(Form&) may change the form's state and returns
    // its result.
    template <class Form, class Answer> void OnForm(Answer answer) {
        forms_[std::type_index(typeid(Form))] = [answer = std::move(answer)](TFormModel& form) {
            return answer(static_cast<Form&>(form)); // found by the form's own type
        };
    }
    // The class of each form shown, in order.
    std::vector<std::type_index> FormsShown;

    std::deque<std::optional<TFileDialogResult>> OpenAnswers;
    std::deque<std::optional<TFileDialogResult>> SaveAnswers;
    std::vector<TFileDialogRequest> OpenRequests;
    std::vector<TFileDialogRequest> SaveRequests;

    std::string Clipboard;
    bool Shift = false;
    std::vector<std::string> Documents;
    bool DocumentsOpen = true;

    TModalResult MessageDlg(std::string_view text, TMsgDlgType type, std::uint32_t buttons,
                            std::string_view caption = {},
                            std::uint32_t defaultButton = 0) override {
        Messages.push_back({std::string(text), type, buttons, std::string(caption), defaultButton});
        if (OnMessage)
            OnMessage();
        if (Answers.empty())
            return DefaultAnswer;
        TModalResult answer = Answers.front();
        Answers.pop_front();
        return answer;
    }

    TModalResult ShowModal(TFormModel& form) override {
        FormsShown.emplace_back(typeid(form));
        auto it = forms_.find(std::type_index(typeid(form)));
        form.ModalResult = it == forms_.end() ? TModalResult::mrCancel : it->second(form);
        return form.ModalResult;
    }

    std::optional<TFileDialogResult> OpenFileDialog(const TFileDialogRequest& req) override {
        OpenRequests.push_back(req);
        return next(OpenAnswers);
    }

    std::optional<TFileDialogResult> SaveFileDialog(const TFileDialogRequest& req) override {
        SaveRequests.push_back(req);
        return next(SaveAnswers);
    }

    void SetClipboardText(std::string_view text) override { Clipboard = text; }
    bool ShiftDown() override { return Shift; }

    bool OpenDocument(std::string_view target) override {
        Documents.emplace_back(target);
        return DocumentsOpen;
    }
    // Form types this UI has no view for (every form has one unless listed).
    std::vector<std::type_index> WithoutView;
    bool CanShow(const std::type_info& form) const override {
        for (const std::type_index& type : WithoutView)
            if (type == std::type_index(form))
                return false;
        return true;
    }

    // The texts of all boxes shown so far.
    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const auto& m : Messages)
            texts.push_back(m.Text);
        return texts;
    }

private:
    std::unordered_map<std::type_index, std::function<TModalResult(TFormModel&)>> forms_;

    static std::optional<TFileDialogResult>
    next(std::deque<std::optional<TFileDialogResult>>& answers) {
        if (answers.empty())
            return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

} // namespace zel
