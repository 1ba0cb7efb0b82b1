#pragma once
// The window's own UI service with the real dialog views, for tests that must never wait:
// each modal dialog is handed to the next step the test queued (which reads it and clicks
// its buttons), and a dialog without a step, or one its step left open, is rejected after a
// short while. Message boxes and file dialogs are scripted.
#include "common/ScriptedUIService.h"
#include "gui/app/QtUIService.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace zel::gui {

class AnsweringUIService : public QtUIService {
public:
    // Answers of boxes and file dialogs, and what was asked.
    TScriptedUIService Script;
    // One step per expected dialog, in order.
    std::deque<std::function<void(QDialog&)>> DialogSteps;
    // Object names of the dialogs that appeared.
    std::vector<std::string> Dialogs;

    // Message boxes shown for real, one step per box in order (the step reads the box and
    // presses its keys); a box without a step is answered by Script. A box its step left
    // open is closed after a short while.
    std::deque<std::function<void(QMessageBox&)>> BoxSteps;

    TModalResult MessageDlg(std::string_view text, TMsgDlgType type, std::uint32_t buttons,
                            std::string_view caption = {},
                            std::uint32_t defaultButton = 0) override {
        if (BoxSteps.empty())
            return Script.MessageDlg(text, type, buttons, caption, defaultButton);
        Script.Messages.push_back(
            {std::string(text), type, buttons, std::string(caption), defaultButton});
        auto step = std::move(BoxSteps.front());
        BoxSteps.pop_front();
        int ticks = 0;
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (step) {
                auto run = std::move(step);
                step = nullptr;
                run(*box);
            } else if (++ticks > 40) {
                box->reject();
            }
        });
        timer.start();
        return QtUIService::MessageDlg(text, type, buttons, caption, defaultButton);
    }
    std::optional<TFileDialogResult> OpenFileDialog(const TFileDialogRequest& req) override {
        return Script.OpenFileDialog(req);
    }
    std::optional<TFileDialogResult> SaveFileDialog(const TFileDialogRequest& req) override {
        return Script.SaveFileDialog(req);
    }
    void SetClipboardText(std::string_view text) override { Script.SetClipboardText(text); }
    bool ShiftDown() override { return Script.ShiftDown(); }
    bool OpenDocument(std::string_view target) override { return Script.OpenDocument(target); }

    TModalResult ShowModal(TFormModel& form) override {
        std::function<void(QDialog&)> step;
        if (!DialogSteps.empty()) {
            step = std::move(DialogSteps.front());
            DialogSteps.pop_front();
        }
        QDialog* seen = nullptr;
        int ticks = 0;
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (dialog != seen) {
                seen = dialog;
                ticks = 0;
                Dialogs.push_back(dialog->objectName().toStdString());
                if (step) {
                    auto run = std::move(step);
                    step = nullptr;
                    run(*dialog);
                    return;
                }
            }
            if (++ticks > 40)
                dialog->reject();
        });
        timer.start();
        return QtUIService::ShowModal(form);
    }
};

} // namespace zel::gui
