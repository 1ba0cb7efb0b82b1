#include "cli/BatchUIService.h"

#include "ui/InformationTextForm.h"
#include "buffers/TextLines.h"
#include "programmer/ProgrammerInfoForm.h"

namespace zel::cli {

namespace {

// A box's text on one line.
std::string OneLine(std::string_view text) {
    std::string line;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            if (!line.empty() && line.back() != ' ')
                line += ' ';
        } else {
            line += c;
        }
    }
    return line;
}

const char* AnswerName(TModalResult answer) {
    switch (answer) {
    case TModalResult::mrYes:
        return "Yes";
    case TModalResult::mrNo:
        return "No";
    case TModalResult::mrOk:
        return "OK";
    case TModalResult::mrCancel:
        return "Cancel";
    default:
        return "-";
    }
}

} // namespace

TModalResult TBatchUIService::MessageDlg(std::string_view text, TMsgDlgType type,
                                         std::uint32_t buttons, std::string_view caption) {
    TModalResult answer = TModalResult::mrOk;
    bool question = false;
    if (buttons & mbYes) {
        answer = yes_ ? TModalResult::mrYes : TModalResult::mrNo;
        question = true;
    } else if ((buttons & mbOK) && (buttons & mbCancel)) {
        answer = yes_ ? TModalResult::mrOk : TModalResult::mrCancel;
        question = true;
    } else if (!(buttons & mbOK) && (buttons & mbCancel)) {
        answer = TModalResult::mrCancel;
    }
    std::string line = "zel-isp-cli: ";
    if (!caption.empty())
        line += std::string(caption) + ": ";
    else if (type == TMsgDlgType::mtError)
        line += "Error: ";
    line += OneLine(text);
    if (question)
        line += std::string(" [answered ") + AnswerName(answer) +
                (yes_ ? "" : "; --yes answers Yes") + "]";
    std::fprintf(err_, "%s\n", line.c_str());
    std::fflush(err_);
    return answer;
}

TModalResult TBatchUIService::ShowModal(TFormModel& form) {
    if (auto* text = dynamic_cast<TInformationTextForm*>(&form)) {
        for (const std::string& line : text->Memo1.Lines)
            std::fprintf(out_, "%s\n", line.c_str());
        std::fflush(out_);
        form.ModalResult = TModalResult::mrOk;
        return form.ModalResult;
    }
    if (auto* status = dynamic_cast<TProgrammerInfoForm*>(&form)) {
        // The report the dialog would copy to the clipboard, one line each.
        const std::string report = status->ReportText();
        for (std::string_view line : SplitLines(report))
            std::fprintf(out_, "%.*s\n", static_cast<int>(line.size()), line.data());
        std::fflush(out_);
        form.ModalResult = TModalResult::mrOk;
        return form.ModalResult;
    }
    std::fprintf(err_, "zel-isp-cli: the dialog \"%s\" needs the window; cancelled\n",
                 form.Caption.empty() ? form.FormName().c_str() : form.Caption.c_str());
    std::fflush(err_);
    form.ModalResult = TModalResult::mrCancel;
    return form.ModalResult;
}

std::optional<TFileDialogResult> TBatchUIService::OpenFileDialog(const TFileDialogRequest&) {
    auto answer = std::move(open_);
    open_.reset();
    return answer;
}

std::optional<TFileDialogResult> TBatchUIService::SaveFileDialog(const TFileDialogRequest&) {
    auto answer = std::move(save_);
    save_.reset();
    return answer;
}

} // namespace zel::cli
