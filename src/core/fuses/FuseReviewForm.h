#pragma once
// The fuse review dialog: the changes a fuse or lock-bit write would make, the marked ones
// with their warnings, and one question that stays No unless the user answers Yes.

#include "fuses/FuseReview.h"
#include "ui/ControlState.h"
#include "ui/UIService.h"

#include <string>
#include <vector>

namespace zel {

class TFuseReviewForm : public TFormModel {
public:
    // operation: "Program Fuses" or "Program Lockbits", for the caption and the question.
    TFuseReviewForm(const TFuseReview& review, std::string_view operation);
    TFuseReviewForm(const TFuseReviewForm&) = delete;
    TFuseReviewForm& operator=(const TFuseReviewForm&) = delete;

    // One row per change: byte, bit, name, meaning, now, becomes; Warning set when marked.
    struct TRow {
        std::string Byte;
        std::string Bit; // "7", or empty for the clock source and lock mode
        std::string Name;
        std::string Meaning;
        std::string Was;
        std::string Becomes;
        bool Marked = false;
        std::string Warning;
    };
    std::vector<TRow> Rows;

    TLabel Intro;    // what the list shows
    TLabel Question; // what Yes does
    TButton YesButton;
    TButton NoButton; // the default: Enter and Escape answer No

    void YesButtonClick() { ModalResult = TModalResult::mrYes; }
    void NoButtonClick() { ModalResult = TModalResult::mrNo; }

    // Shows the form through ui; true only when the user answered Yes.
    static bool Confirm(IUIService& ui, const TFuseReview& review, std::string_view operation);
};

} // namespace zel
