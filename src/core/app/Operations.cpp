// The operation lifecycle: opening and closing operations, progress and cancelling, the
// status bar, hint line and status list.
#include "app/MainForm.h"
#include "base/Clock.h"
#include "base/isperrors.h"

#include "base/StatusText.h"
#include "base/WholeFile.h"

namespace zel {

namespace {
std::string TwoDigits(std::uint32_t n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}
} // namespace

std::string TMain::ElapsedText(std::uint32_t seconds) {
    return TwoDigits(seconds / 60) + ":" + TwoDigits(seconds % 60);
}

void TMain::ProcessMessages() {
    View().ProcessPendingMessages();
    context_.ProcessPendingMessages();
}

void TMain::SetTimer(bool enabled) {
    if (BlinkTimerEnabled == enabled)
        return;
    BlinkTimerEnabled = enabled;
    View().TimerChanged();
}

void TMain::SetSelectorsEnabled(bool enabled) {
    DeviceSelector.Enabled = enabled;
    HardwareSelector.Enabled = enabled;
    ResetButton.Enabled = enabled;
    View().SelectorsChanged();
}

// The Reset button is the cancel button while an operation runs; its tool-tip names the key
// that does the same, which works even while a box or the menu has the keyboard.
void TMain::ShowResetButton(bool abort) {
    Reset.Caption = abort ? "Abort" : "Reset";
    Reset.Hint = abort ? "Cancel the running operation (Ctrl+A)"
                       : "Reset the programmer and read the chip's signature (Ctrl+A)";
}

void TMain::SetBusy(bool busy) {
    Busy = busy;
    UpdateActions();
}

bool TMain::CanRunCommand() const {
    return !Busy && CurrentProgrammer != nullptr;
}

void TMain::SetStatusMessage(std::string_view message, std::uint32_t kind, std::string_view hint) {
    std::string text(message.substr(0, message.find('\r')));
    std::string detail;
    if (auto bang = text.find('!'); bang != std::string::npos) {
        detail = ShownStatusText(text.substr(bang + 1));
        text.erase(bang);
    }
    // A pasted file name's '!' (StatusName) is shown after the split it took no part in.
    text = ShownStatusText(text);
    std::string prefix;
    if (kind & smDone) {
        prefix = "0|";
    } else if (kind & smBusy) {
        prefix = "1|";
    } else if (kind & smFailed) {
        prefix = "2|";
        View().Beep();
        SetTimer(true);
    } else if (kind & smWarning) {
        prefix = "3|";
        View().Beep();
    }
    const TCursor cursor = (kind & smBusy) ? TCursor::crHourGlass : TCursor::crDefault;
    if (cursor != Cursor) {
        Cursor = cursor;
        View().CursorChanged();
    }
    StatusText = prefix + text;
    View().RepaintStatusBar();
    if (!hint.empty()) {
        HintLabel.Caption = "HINT: " + std::string(hint);
        View().HintChanged();
    }
    // Only the state prefix is dropped; a line without one (kind 0) is kept whole.
    if (!text.empty()) {
        StatusLog.Items.push_back(detail.empty() ? text : text + " - " + detail);
        // While the list is on screen it follows its new lines.
        const TTabSheet* active = Tabs.ActivePage();
        if (active && active->Name == "StatusSheet")
            StatusLog.ItemIndex = static_cast<int>(StatusLog.Items.size()) - 1;
        View().LogChanged();
    }
    if (!(kind & smFailed))
        ProcessMessages();
}

void TMain::StartOp(std::string_view message, std::string_view hint) {
    SetBusy(true);
    ProgressBar.Caption.clear();
    // An operation without progress reports shows an empty bar, not "0%".
    ProgressBar.ShowPercent = false;
    View().ProgressChanged();
    SetStatusMessage(message, smBusy, hint);
    SetSelectorsEnabled(false);
    ProcessMessages();
    AbortRequested = false;
    ShowResetButton(true);
    View().SelectorsChanged();
    SetTimer(false);
    StartTick = context_.Clock().TickCount();
    timing_ = true;
    ProcessMessages();
    View().RepaintStatusBar();
}

void TMain::StartProgressOp(std::string_view message) {
    StartOp(message, {});
    ProgressBar.Position = 0;
    ProgressBar.Caption.clear();
    ProgressBar.ShowPercent = true;
    ProgressBar.Maximum = 1;
    View().ProgressChanged();
    ProcessMessages();
}

void TMain::ProgressPoll(std::int32_t position, std::int32_t maximum) {
    if (position != -1 && maximum != -1) {
        if (ProgressBar.Maximum != maximum)
            ProgressBar.Maximum = maximum;
        ProgressBar.Position = position;
        ProgressBar.ShowPercent = true; // also for reports outside an operation (ECR search)
        View().ProgressChanged();
    }
    ProcessMessages();
    if (AbortRequested)
        throw EAbortOp();
}

void TMain::EndOp(std::string_view message, std::string_view hint) {
    CloseOp(message, hint, smDone);
}

// A closing line that the user must not take for a success (the chip is another device than
// the selected one): its own indicator and a beep, the elapsed time like a success line.
void TMain::WarnOp(std::string_view message, std::string_view hint) {
    CloseOp(message, hint, smWarning);
    if (PopUpWarnings())
        ui_.MessageDlg(ShownStatusText(message), TMsgDlgType::mtWarning, mbOK);
}

void TMain::CloseOp(std::string_view message, std::string_view hint, TStatusKind kind) {
    ShowResetButton(false);
    AbortRequested = false;
    ProgressBar.Position = 0;
    ProgressBar.Caption = "Ready...";
    View().ProgressChanged();
    SetSelectorsEnabled(true);
    SetBusy(false);
    if (timing_) {
        ElapsedSeconds += (context_.Clock().TickCount() - StartTick) / 1000u; // wraps like the tick
        StartTick = 0;
        timing_ = false;
    }
    if (!message.empty())
        SetStatusMessage(std::string(message) + " - " + ElapsedText(ElapsedSeconds), kind, hint);
    SetTimer(true);
    View().RepaintStatusBar();
    if (!SequenceMode)
        ElapsedSeconds = 0;
}

void TMain::FailOp(std::string_view message, std::string_view hint) {
    EndOp({}, {});
    SetStatusMessage(message, smFailed, hint);
    if (PopUpWarnings())
        ui_.MessageDlg(ShownStatusText(message), TMsgDlgType::mtInformation, mbOK);
}

void TMain::ResetButtonClick() {
    if (Busy) {
        if (ui_.MessageDlg("Are you sure you want to cancel the operation?",
                           TMsgDlgType::mtConfirmation, mbYes | mbNo) == TModalResult::mrYes)
            AbortRequested = true;
        return;
    }
    if (ResetCommand)
        ResetCommand();
}

void TMain::ClearStatus1Click() {
    StatusLog.Items.clear();
    StatusLog.ItemIndex = -1;
    ++StatusLogResets;
    View().LogChanged();
    SetTimer(false);
    SetStatusMessage({}, smNone, {});
}

void TMain::SaveStatus1Click() {
    TFileDialogRequest request;
    request.FileName = "status.log";
    request.DefaultExt = "log";
    request.Filter = "Log file|*.log";
    auto chosen = ui_.SaveFileDialog(request);
    if (!chosen)
        return;
    std::string text;
    for (const auto& line : StatusLog.Items)
        text += line + '\n';
    try {
        WriteWholeFile(context_.Files(), chosen->FileName, text);
    } catch (const EWholeFileWrite& e) {
        throw Exception("Cannot write file \"" + EscapeControls(chosen->FileName) +
                        "\": " + e.Reason());
    }
}

void TMain::BlinkTimerTimer() {
    if (!StatusText.empty() && StatusText[0] == '2') {
        BlinkPhase = !BlinkPhase;
        View().RepaintStatusBar();
    }
}

TStatusPanelPaint TMain::StatusBarOwnerDrawPanel(TRect panel, int letterHeight) {
    return PaintStatusPanel(StatusText, BlinkPhase, IndicatorColour, panel, letterHeight);
}

} // namespace zel
