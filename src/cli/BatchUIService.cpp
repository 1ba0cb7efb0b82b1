/*
 * Stands in for the window during a batch run by answering message boxes, forms and file dialogs
 * at once. Yes/No and OK/Cancel questions follow yes_, while forms that need data take it from
 * members that must be set before the command runs. Reports are printed to out_; questions,
 * messages and refused dialogs go to err_, which keeps the two apart when standard output carries
 * data. ShowModal recognises a form by its type and cancels those it has no answer for.
 */
#include "cli/BatchUIService.h"

#include "buffers/TextLines.h"
#include "fuses/FuseReviewForm.h"
#include "programmer/ProgrammerInfoForm.h"
#include "tools/CalibrationForm.h"
#include "tools/ChecksumForm.h"
#include "tools/InputBoxForm.h"
#include "ui/InformationTextForm.h"

#include <algorithm>

namespace zel::cli {

namespace {

// A box's text on one line.
std::string OneLine(std::string_view text) {
    // A run of line breaks becomes one blank, so "a\r\nb" gives "a b"; breaks at the very start
    // are dropped.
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

// The four fields for the algorithm selected, one per line.
void PrintChecksums(std::FILE* out, const TChecksumForm& form) {
    // Prints what the form holds now, so the caller must have selected the algorithm and run
    // OnChange first. A disabled field shows as a dash.
    std::fprintf(out, "%s %s\n", form.Caption.c_str(), form.Algorithms.Text().c_str());
    for (const TChecksumField* field :
         {&form.FlashField, &form.UsedFlashField, &form.EEPROMField, &form.UsedEEPROMField})
        std::fprintf(out, "  %-16s%s\n", field->Label.Caption.c_str(),
                     field->Enabled ? field->Text.c_str() : "-");
}

// All five algorithms, one row each, the four fields as columns.
void PrintChecksumTable(std::FILE* out, TChecksumForm& form) {
    // Reads the values by selecting each algorithm in the form in turn, so the form is left on the
    // last one.
    const TChecksumField* fields[] = {&form.FlashField, &form.UsedFlashField, &form.EEPROMField,
                                      &form.UsedEEPROMField};
    // Takes the cell text from a function, so the heading and the value rows share one layout: 18
    // columns for the name, then at least 16 per field.
    auto row = [&](std::string first, auto cell) {
        first.resize(18, ' ');
        for (const TChecksumField* field : fields) {
            std::string text = cell(*field);
            text.resize(std::max<std::size_t>(text.size() + 2, 16), ' ');
            first += text;
        }
        // Removes the padding of the last column, so no line ends in blanks.
        first.erase(first.find_last_not_of(' ') + 1);
        std::fprintf(out, "%s\n", first.c_str());
    };
    row(form.Caption, [](const TChecksumField& f) { return f.Label.Caption; });
    TComboBox& list = form.Algorithms;
    for (int i = 0; i < static_cast<int>(list.Items.size()); ++i) {
        list.ItemIndex = i;
        // Setting ItemIndex alone is not relied on: the handler is run by hand before the fields
        // are read for that row.
        list.OnChange();
        row(list.Text(), [](const TChecksumField& f) { return f.Enabled ? f.Text : "-"; });
    }
}

} // namespace

// The answer follows --yes, whatever the box's default (a question without --yes is No).
TModalResult TBatchUIService::MessageDlg(std::string_view text, TMsgDlgType type,
                                         std::uint32_t buttons, std::string_view caption,
                                         std::uint32_t) {
    TModalResult answer = TModalResult::mrOk;
    bool question = false;
    // Yes is tested first, so a box with Yes, No and Cancel gets No without --yes, not Cancel.
    if (buttons & mbYes) {
        answer = yes_ ? TModalResult::mrYes : TModalResult::mrNo;
        question = true;
    } else if ((buttons & mbOK) && (buttons & mbCancel)) {
        answer = yes_ ? TModalResult::mrOk : TModalResult::mrCancel;
        question = true;
    } else if (!(buttons & mbOK) && (buttons & mbCancel)) {
        // A box whose only way out is Cancel is no question, so it gets no "answered" note. Boxes
        // matching none of these cases return OK.
        answer = TModalResult::mrCancel;
    }
    // A report with only an OK button (the calibration bytes) is printed as it reads.
    if (type == TMsgDlgType::mtInformation && buttons == mbOK && !caption.empty()) {
        // The precision argument is needed because a string_view need not end in a null character.
        for (std::string_view line : SplitLines(text))
            std::fprintf(out_, "%.*s\n", static_cast<int>(line.size()), line.data());
        std::fflush(out_);
        return TModalResult::mrOk;
    }
    std::string line = "zel-isp-cli: ";
    // A caption replaces the "Error:" prefix, so an error box with its own title shows only that
    // title.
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
        for (const std::string& line : text->TextBox.Lines)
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
    if (auto* calibration = dynamic_cast<TCalibrationForm*>(&form)) {
        // Kinds outside 1 to 4, such as 0 for the stored location, leave the form's own choice in
        // place.
        if (calibrationKind_ >= 1 && calibrationKind_ <= 4) {
            calibration->ChoiceClick(calibrationKind_);
            if (calibrationAddress_ >= 0)
                calibration->Location.Edit.SetValue(calibrationAddress_);
        }
        // The form's own OK handler runs, as it would for a click, and the result returned is
        // whatever the form then holds.
        calibration->OKButtonClick();
        return form.ModalResult;
    }
    // Handled only when checksums_ was set; otherwise the form falls through to the cancelling end
    // of this method. The same holds for the input box and input_.
    if (auto* checksums = dynamic_cast<TChecksumForm*>(&form); checksums && checksums_) {
        TComboBox& list = checksums->Algorithms;
        // An empty name asks for all algorithms. A name the list does not have also gives the full
        // table instead of an error.
        const int chosen = checksums_->empty() ? -1 : list.IndexOf(*checksums_);
        if (chosen >= 0) {
            list.ItemIndex = chosen;
            list.OnChange();
            PrintChecksums(out_, *checksums);
        } else {
            PrintChecksumTable(out_, *checksums);
        }
        std::fflush(out_);
        checksums->CloseButtonClick();
        return form.ModalResult;
    }
    if (auto* review = dynamic_cast<TFuseReviewForm*>(&form)) {
        // The changes are status lines already; the question is answered as a box's is.
        std::fprintf(err_, "zel-isp-cli: %s: %s %s [answered %s%s]\n", review->Caption.c_str(),
                     review->Intro.Caption.c_str(), review->Question.Caption.c_str(),
                     yes_ ? "Yes" : "No", yes_ ? "" : "; --yes answers Yes");
        std::fflush(err_);
        (yes_ ? review->YesButton : review->NoButton).OnClick();
        return form.ModalResult;
    }
    if (auto* input = dynamic_cast<TInputBoxForm*>(&form); input && input_) {
        // input_ is copied and not cleared, so later input boxes get the same text until it is
        // changed.
        input->Text = *input_;
        form.ModalResult = TModalResult::mrOk;
        return form.ModalResult;
    }
    // The fallback names the dialog and cancels it, so a batch run does not wait for input nobody
    // can give.
    std::fprintf(err_, "zel-isp-cli: the dialog \"%s\" needs the window; cancelled\n",
                 form.Caption.c_str());
    std::fflush(err_);
    form.ModalResult = TModalResult::mrCancel;
    return form.ModalResult;
}

std::optional<TFileDialogResult> TBatchUIService::OpenFileDialog(const TFileDialogRequest&) {
    // The answer is good for one dialog. Moving out of an optional leaves it engaged, so the reset
    // is what makes a second dialog come back empty, as if cancelled.
    auto answer = std::move(open_);
    open_.reset();
    return answer;
}

std::optional<TFileDialogResult> TBatchUIService::SaveFileDialog(const TFileDialogRequest&) {
    // Kept apart from open_, so an open dialog cannot use up the answer meant for a save.
    auto answer = std::move(save_);
    save_.reset();
    return answer;
}

} // namespace zel::cli
