#include "fuses/FuseReviewForm.h"

#include <algorithm>

namespace zel {

TFuseReviewForm::TFuseReviewForm(const TFuseReview& review, std::string_view operation) {
    Caption = std::string(operation) + ": Review";
    for (const TFuseChange& change : review.Changes())
        Rows.push_back({std::string(FuseByteName(change.Byte)),
                        change.Bit >= 0 ? std::to_string(change.Bit) : std::string{}, change.Name,
                        change.Meaning, change.Was, change.Becomes, change.Marked(),
                        change.Warning});
    const auto marked = std::ranges::count_if(Rows, &TRow::Marked);
    Intro.Caption = "These bits of the chip change. " +
                    std::string(marked == 1 ? "The marked change" : "The marked changes") +
                    " can lock the chip out of in-system programming or stop it from running.";
    Question.Caption =
        std::string(operation) + " anyway? Nothing is written unless you answer Yes.";
    YesButton.Caption = "&Yes";
    YesButton.OnClick = [this] { YesButtonClick(); };
    NoButton.Caption = "&No";
    NoButton.Default = true;
    NoButton.Cancel = true;
    NoButton.OnClick = [this] { NoButtonClick(); };
}

bool TFuseReviewForm::Confirm(IUIService& ui, const TFuseReview& review,
                              std::string_view operation) {
    TFuseReviewForm form(review, operation);
    return ui.ShowModal(form) == TModalResult::mrYes;
}

} // namespace zel
