// The application-wide exception handler: every exception that leaves a command or any
// other entry from the user interface ends here and becomes the failure line of its class.
#include "app/ActionNames.h"
#include "app/MainForm.h"
#include "base/SilentAbort.h"
#include "base/isperrors.h"

namespace zel {

namespace {
const char* const FirmwareTitle = "Firmware Update Required";
const char* const VerifyHint = "Verification can fail if your target is running slowly, you can "
                               "change the programming speed from the setup screen";
const char* const ReadCheckHint = "Two reads of the chip differed: check the cable and the "
                                  "target's supply, or choose a slower programming speed in setup";

std::string ClassName(const std::exception& e) {
    if (dynamic_cast<const EComError*>(&e))
        return "EComError";
    if (dynamic_cast<const EISPException*>(&e))
        return "EISPException";
    if (dynamic_cast<const EAbortOp*>(&e))
        return "EAbortOp";
    if (dynamic_cast<const EBadPort*>(&e))
        return "EBadPort";
    if (dynamic_cast<const EFirmwareMisMatch*>(&e))
        return "EFirmwareMisMatch";
    if (dynamic_cast<const ETargetNotFound*>(&e))
        return "ETargetNotFound";
    if (dynamic_cast<const EVerifyError*>(&e))
        return "EVerifyError";
    if (dynamic_cast<const EBadCheckSum*>(&e))
        return "EBadCheckSum";
    if (dynamic_cast<const EReadCheckError*>(&e))
        return "EReadCheckError";
    if (dynamic_cast<const Exception*>(&e))
        return "Exception";
    return "std::exception";
}
} // namespace

void TMain::RecordException(std::string_view sender, const std::exception& e) {
    if (!ErrorLogEnabled)
        return;
    std::string line = ClassName(e) + ": " + e.what();
    if (!sender.empty())
        line += " (" + std::string(sender) + ")";
    ErrorLog.push_back(std::move(line));
}

void TMain::AppException(std::string_view sender, const std::exception& e) {
    Reset.Enabled = true;
    SetSelectorsEnabled(true);
    SetBusy(false);
    RecordException(sender, e);

    if (auto* com = dynamic_cast<const EComError*>(&e)) {
        FailOp(CurrentHardwareName() + ":" + "Communications Error (" + com->what() + ")",
               com->HintText);
    } else if (auto* isp = dynamic_cast<const EISPException*>(&e)) {
        if (isp->ImmediateBox)
            ui_.MessageDlg(isp->what(), TMsgDlgType::mtError, mbOK);
        if (!isp->Source.empty())
            FailOp(isp->Source + ": " + isp->what(), isp->HintText);
        else
            FailOp(isp->what());
    } else if (dynamic_cast<const EAbortOp*>(&e)) {
        FailOp("Operation Cancelled by user");
    } else if (dynamic_cast<const EAbort*>(&e)) {
        // The silent abort: a Cancel its command did not catch closes the operation quietly.
        EndOp({});
    } else if (dynamic_cast<const EVerifyError*>(&e)) {
        FailOp(e.what(), VerifyHint);
    } else if (dynamic_cast<const EReadCheckError*>(&e)) {
        FailOp(e.what(), ReadCheckHint);
    } else if (dynamic_cast<const ETargetNotFound*>(&e)) {
        FailOp(e.what());
    } else if (dynamic_cast<const EFirmwareMisMatch*>(&e)) {
        FailOp(FirmwareTitle);
        FirmwareUpdateQuestion(sender);
    } else {
        ui_.MessageDlg(e.what(), TMsgDlgType::mtError, mbOK, "ZEL-ISP");
        FailOp(std::string("Error: ") + e.what());
    }
}

void TMain::FirmwareUpdateQuestion(std::string_view sender) {
    // The question promises the update wizard, so it is asked only when that command is there.
    TAction* update = Actions.Find(actions::FirmwareUpdate);
    if (!update || !update->OnExecute)
        return;
    if (ui_.MessageDlg("Your ISP requires a firmware update to continue, please click OK to "
                       "start the update wizard",
                       TMsgDlgType::mtConfirmation, mbOK | mbCancel,
                       FirmwareTitle) != TModalResult::mrOk)
        return;
    try {
        update->OnExecute();
    } catch (const EFirmwareMisMatch& again) {
        ui_.MessageDlg("Firmware update failed. Due to a software version mismatch. Please "
                       "re-install the ISP software or contact Zorva Support for advice.",
                       TMsgDlgType::mtError, mbOK, FirmwareTitle);
        // The board still has the old firmware: the update's operation ends as a failure.
        Reset.Enabled = true;
        RecordException(sender, again);
        FailOp(FirmwareTitle);
    } catch (const std::exception& again) {
        // EISPException as the system has it; any other class goes the same way, to its own
        // branch (the last one for unknown classes). A mismatch cannot come back here.
        AppException(sender, again);
    }
}

} // namespace zel
