#include "tools/AutoProgramForm.h"

#include "settings/ISPSettings.h"

namespace zel {

TAutoProgramForm::TAutoProgramForm(IUIService& ui) : ui_(ui) {
    Caption = "Auto Program Options";
    SpeedGroup.Caption = "Programmer ISP Speed";
    SpeedList.Items = {"Fastest (Greater than 8MHz)",
                    "Fast",
                    "Medium Fast",
                    "Medium",
                    "Medium Slow",
                    "Slow",
                    "Very Slow",
                    "Slowest"};
    SpeedNote.Caption = "You should change this if verify errors occur on slow targets or on "
                        "fast PC's above 2.5GHz.";
    FusesNote.Caption = "Programming fuses first will ensure that the maximum programming speed "
                        "for your selected CKSEL settings are written before the device starts "
                        "to program.";
    for (int i = 0; i < AutoProgramStepCount; ++i)
        StepList.Add(std::string(AutoProgramItemText(i)));
    StepList.ItemEnabled.assign(AutoProgramStepCount, true);
    StepList.OnClickCheck = [this](int index) { StepListClickCheck(index); };
    LogCheck.Caption = "Write a production log";
    LogCheck.OnClick = [this] { LogCheckClick(); };
    LogFileButton.Caption = "Log File...";
    LogFileButton.OnClick = [this] { LogFileButtonClick(); };
    OKButton.Caption = "OK";
    OKButton.Default = true;
    OKButton.OnClick = [this] { OKButtonClick(); };
}

void TAutoProgramForm::SetItemEnabled(int step, bool enabled) {
    const auto i = static_cast<std::size_t>(step);
    StepList.ItemEnabled[i] = enabled;
    if (!enabled)
        StepList.Checked[i] = false;
}

TAutoProgramOptions TAutoProgramForm::Options() const {
    TAutoProgramOptions options;
    for (std::size_t i = 0; i < options.Checked.size(); ++i)
        options.Checked[i] = StepList.Checked[i];
    options.LogFile = LogCheck.Checked ? LogFile : std::string();
    return options;
}

void TAutoProgramForm::SetOptions(const TAutoProgramOptions& options) {
    for (std::size_t i = 0; i < options.Checked.size(); ++i)
        StepList.Checked[i] = options.Checked[i];
    LogCheck.Checked = !options.LogFile.empty();
    if (!options.LogFile.empty())
        LogFile = options.LogFile;
    LogFileLabel.Caption = LogFile;
}

std::optional<std::uint8_t> TAutoProgramForm::ShowOptions(bool hasEeprom, bool byteWiseFlash,
                                                          TISPSettings& settings,
                                                          std::uint8_t sckSpeed) {
    TAutoProgramOptions stored;
    stored.Load(settings);
    SetOptions(stored);
    HasEeprom = hasEeprom;
    StepList.Items[apProgramFlash] =
        std::string(byteWiseFlash ? ByteWiseFlashItemText : AutoProgramItemText(apProgramFlash));
    if (SpeedList.ItemIndex < 0)
        SpeedList.ItemIndex = sckSpeed < SpeedList.Items.size() ? sckSpeed : 0;
    for (int i = 1; i < AutoProgramStepCount; ++i)
        if (!StepList.IsItemEnabled(i))
            StepList.Checked[static_cast<std::size_t>(i)] = false;
    ModalResult = TModalResult::mrNone;
    if (ui_.ShowModal(*this) != TModalResult::mrOk)
        return std::nullopt;
    Options().Save(settings);
    return static_cast<std::uint8_t>(SpeedList.ItemIndex < 0 ? sckSpeed : SpeedList.ItemIndex);
}

void TAutoProgramForm::StepListClickCheck(int /*index*/) {
    // Without EEPROM a click also takes the erase and the serial number out.
    if (HasEeprom)
        return;
    StepList.Checked[apEraseDevice] = false;
    StepList.Checked[apIncrementSerial] = false;
    Changed();
}

bool TAutoProgramForm::ChooseLogFile() {
    TFileDialogRequest request;
    request.Title = "Production Log";
    request.Filter = "Production log (CSV)|*.csv|All files|*";
    request.DefaultExt = "csv";
    request.FileName = LogFile.empty() ? "production.csv" : LogFile;
    const std::optional<TFileDialogResult> answer = ui_.SaveFileDialog(request);
    if (!answer || answer->FileName.empty())
        return false;
    LogFile = answer->FileName;
    LogFileLabel.Caption = LogFile;
    return true;
}

void TAutoProgramForm::LogCheckClick() {
    if (LogCheck.Checked && LogFile.empty() && !ChooseLogFile())
        LogCheck.Checked = false;
    Changed();
}

void TAutoProgramForm::LogFileButtonClick() {
    if (ChooseLogFile())
        LogCheck.Checked = true;
    Changed();
}

void TAutoProgramForm::OKButtonClick() {
    ModalResult = TModalResult::mrOk;
}

void TAutoProgramForm::Changed() {
    if (OnChange)
        OnChange();
}

} // namespace zel
