#pragma once
// The one way core asks the user something or shows a box. The window answers with real
// dialogs, tests and batch mode with scripted answers, so nothing in core blocks on a box.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace zel {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons of a message box, as a bit set.
enum TMsgDlgBtn : std::uint32_t {
    mbYes = 1,
    mbNo = 2,
    mbOK = 4,
    mbCancel = 8,
    mbAbort = 16,
    mbRetry = 32,
    mbIgnore = 64,
};

enum class TModalResult {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7
};

// A form's view-model that can be shown modally. The UI service finds the view by the
// form's type (the window registers one view per form class).
class TFormModel {
public:
    virtual ~TFormModel() = default;
    std::string Caption;
    TModalResult ModalResult = TModalResult::mrNone;
};

struct TFileDialogRequest {
    std::string Title;
    std::string Filter;     // "Name|*.ext;*.ex2|Other|*.*"
    int FilterIndex = 1;    // 1-based, as the system counts
    std::string FileName;   // initial or default name
    std::string DefaultExt; // without the dot
    std::string InitialDir;
};

struct TFileDialogResult {
    std::string FileName;
    int FilterIndex = 1;
};

class IUIService {
public:
    virtual ~IUIService() = default;
    // defaultButton: the one button (of `buttons`) that Enter presses; 0 leaves it to the
    // box. A question whose Yes cannot be undone makes No the default.
    virtual TModalResult MessageDlg(std::string_view text, TMsgDlgType type, std::uint32_t buttons,
                                    std::string_view caption = {},
                                    std::uint32_t defaultButton = 0) = 0;
    virtual TModalResult ShowModal(TFormModel& form) = 0;
    virtual std::optional<TFileDialogResult> OpenFileDialog(const TFileDialogRequest& req) = 0;
    virtual std::optional<TFileDialogResult> SaveFileDialog(const TFileDialogRequest& req) = 0;
    virtual void SetClipboardText(std::string_view text) = 0;
    virtual bool ShiftDown() = 0;
    // Opens a file (the help file) or a web address with the desktop's viewer; false when
    // nothing could open it.
    virtual bool OpenDocument(std::string_view target) {
        (void)target;
        return false;
    }
    // Whether ShowModal can show a form of this type; a command whose form has no view here
    // stays disabled rather than failing when chosen.
    virtual bool CanShow(const std::type_info& form) const {
        (void)form;
        return true;
    }
};

} // namespace zel
