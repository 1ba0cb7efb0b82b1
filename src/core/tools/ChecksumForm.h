#pragma once
// "Checksum:": the modal dialog with a checksum of the whole Flash and EEPROM buffers and
// of their used parts, in the algorithm chosen from its list.

#include "tools/Checksums.h"
#include "ui/ControlState.h"
#include "ui/UIService.h"

#include <string>

namespace zel {

class THexList;

// A read-only text field of the dialog.
struct TChecksumField : TControl {
    TLabel Label;
    std::string Text;
};

class TChecksumForm : public TFormModel {
public:
    explicit TChecksumForm(IUIService& ui);

    TChecksumField FlashField;      // "Flash Buffer:"
    TChecksumField UsedFlashField;  // "Used Flash:"
    TChecksumField EEPROMField;     // "EEPROM Buffer:"
    TChecksumField UsedEEPROMField; // "Used EEPROM:"
    TComboBox Algorithms;           // the five names; "CRC-16 Standard" when made
    TButton CloseButton;
    TCursor Cursor = TCursor::crDefault;

    // ShowChecksums: the EEPROM fields are emptied and enabled only with an EEPROM buffer;
    // computes with the algorithm selected, shows the dialog modally and forgets both
    // buffers when it closes.
    void ShowChecksums(const THexList& flash, const THexList* eeprom);
    // Fills the four fields with the named algorithm (a name of the list).
    void ComputeChecksums(std::string_view algorithmName);
    // The algorithm chosen from the list.
    void AlgorithmsChange();
    void CloseButtonClick();

    // The buffers while the dialog is shown (a batch run prints the fields meanwhile).
    const THexList* Flash() const { return flash_; }
    const THexList* EEPROM() const { return eeprom_; }

private:
    IUIService& ui_;
    const THexList* flash_ = nullptr;
    const THexList* eeprom_ = nullptr;
};

} // namespace zel
