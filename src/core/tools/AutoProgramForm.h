#pragma once
// "Auto Program Options": the speed list, the thirteen steps as check boxes and the
// production log. The command that shows it sets the items' enable rules first; ShowOptions
// loads the steps from the store, runs the dialog and saves them on OK.

#include "tools/AutoProgramOptions.h"
#include "ui/ControlState.h"
#include "ui/UIService.h"

#include <cstdint>
#include <optional>

namespace zel {

class TISPSettings;

inline constexpr std::string_view ByteWiseFlashItemText = "Program & Verify Flash Memory";

class TAutoProgramForm : public TFormModel {
public:
    explicit TAutoProgramForm(IUIService& ui);

    TLabel SpeedGroup; // "Programmer ISP Speed"
    TComboBox SpeedList;  // the SckSpeed scale, 0 fastest .. 7 slowest
    TLabel SpeedNote;  // in red under the list
    TLabel FusesNote;  // why fuses first
    TCheckListBox StepList;
    TCheckBox LogCheck;  // "Write a production log"
    TLabel LogFileLabel; // the log's file name
    TButton LogFileButton;
    TButton OKButton;

    // The device the dialog was shown for has EEPROM (the click rule reads it).
    bool HasEeprom = true;
    // The production log's file while LogCheck is checked.
    std::string LogFile;
    // Told after every change the form makes itself.
    std::function<void()> OnChange;

    // Enables or disables (and unchecks) one item; every item starts enabled.
    void SetItemEnabled(int step, bool enabled);
    // The steps and the log as the controls hold them, and back.
    TAutoProgramOptions Options() const;
    void SetOptions(const TAutoProgramOptions& options);

    // Loads the steps, prepares the items, selects `sckSpeed` when the list has no selection,
    // and shows the dialog modally. On OK the options are saved and the chosen speed is
    // returned; nullopt when the dialog was closed otherwise.
    std::optional<std::uint8_t> ShowOptions(bool hasEeprom, bool byteWiseFlash,
                                            TISPSettings& settings, std::uint8_t sckSpeed);

    // Handlers of user input.
    void StepListClickCheck(int index);
    void LogCheckClick();      // checking it without a file asks for one first
    void LogFileButtonClick(); // asks for the log's file
    void OKButtonClick();

private:
    bool ChooseLogFile();
    void Changed();

    IUIService& ui_;
};

} // namespace zel
