#pragma once
// The UI service of a batch run: questions are answered by --yes (default No, the safe
// answer), file dialogs by the step's file name, boxes and the information dialog are
// written out. Nothing ever waits for a person.

#include "ui/UIService.h"

#include <cstdio>
#include <optional>
#include <string>

namespace zel::cli {

class TBatchUIService final : public IUIService {
public:
    TBatchUIService(bool yes, std::FILE* out, std::FILE* err) : yes_(yes), out_(out), err_(err) {}
    // Where the answers and the lines that go with status lines are printed.
    std::FILE* Out() const { return out_; }

    // The answer of the next open or save dialog (the running step's file).
    void AnswerOpen(std::string file) { open_ = TFileDialogResult{std::move(file), 1}; }
    void AnswerSave(std::string file, int filterIndex) {
        save_ = TFileDialogResult{std::move(file), filterIndex};
    }
    // The running step's answers to the calibration form (kind 1-4 and an address, or 0
    // to confirm what the form shows), the checksum dialog (an algorithm's list name, or
    // empty for a table of all five) and an input box.
    void AnswerCalibration(int kind, std::int32_t address) {
        calibrationKind_ = kind;
        calibrationAddress_ = address;
    }
    void AnswerChecksums(std::string algorithm) { checksums_ = std::move(algorithm); }
    void AnswerInput(std::string text) { input_ = std::move(text); }
    void ClearAnswers() {
        open_.reset();
        save_.reset();
        calibrationKind_ = 0;
        calibrationAddress_ = -1;
        checksums_.reset();
        input_.reset();
    }

    TModalResult MessageDlg(std::string_view text, TMsgDlgType type, std::uint32_t buttons,
                            std::string_view caption = {},
                            std::uint32_t defaultButton = 0) override;
    TModalResult ShowModal(TFormModel& form) override;
    std::optional<TFileDialogResult> OpenFileDialog(const TFileDialogRequest& req) override;
    std::optional<TFileDialogResult> SaveFileDialog(const TFileDialogRequest& req) override;
    void SetClipboardText(std::string_view) override {}
    bool ShiftDown() override { return false; }

private:
    bool yes_;
    std::FILE* out_;
    std::FILE* err_;
    std::optional<TFileDialogResult> open_;
    std::optional<TFileDialogResult> save_;
    int calibrationKind_ = 0;
    std::int32_t calibrationAddress_ = -1;
    std::optional<std::string> checksums_;
    std::optional<std::string> input_;
};

} // namespace zel::cli
