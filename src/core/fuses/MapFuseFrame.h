#pragma once
// TMapFuseFrame: the generic fuse frame of the ATmega generation, the newer ATtiny, AT90CAN
// and AT90PWM devices. It knows no device family: its controls come from the letters of
// the maps it is given, so one frame serves every low, high and extended layout.

#include "fuses/BaseFuseFrame.h"
#include "fuses/FuseBits.h"

#include <vector>

#include <array>

namespace zel {

class TMapFuseFrame : public TBaseFuseForm {
public:
    explicit TMapFuseFrame(TFuseFrameEnv env = {});

    std::string_view ClassName() const override { return "TMapFuseFrame"; }

    void SetLowFuses(std::string_view map, std::string_view value) override;
    void SetExtFuses(std::string_view map, std::string_view value) override;
    void SetHighFuses(std::string_view map, std::string_view value) override;
    void SetLockBits(std::string_view map, std::string_view value) override;
    std::string GetLowFuses() override;
    std::string GetExtFuses() override;
    std::string GetHighFuses() override;
    void SetBootSizeHelp(std::string_view text) override;
    void SetClockHelp(std::string_view text) override;
    void SetBodLevelHelp(std::string_view text) override;
    std::uint8_t GetLockBits() override;

    // ClockSource's change handler: writes the chosen line number into the CKSEL bits.
    void ClockSourceChange();

    // Fixed label of each general-option letter; items are found again by label.
    struct TOptionLabel {
        char Letter;
        const char* Label;
    };
    static const std::array<TOptionLabel, 22> OptionLabels;

    static constexpr const char* SpienNote =
        "The SPIEN fuse is not programmable in Serial ISP mode and so has been removed from "
        "the fuse options display";
    static constexpr const char* RstdisblQuestion =
        "Are you sure you want to program the RSTDISABLE FUSE?\r\n\r\nIf you continue you will "
        "not be able to program the device again in serial programming mode.";

    TPageControl Tabs;
    // Page "Lockbits & Boot Options"
    TLabel LockBitsLabel = fusecontrols::Label("Lock Bits:");
    TComboBox LB = fusecontrols::DropDownList(
        {"Mode 1 (No Features Enabled)", "Mode 2 (No Program of Flash,EEPROM or fuses)",
         "Mode 3 (No Program/verify of flash/eeprom or fuses)"});
    TLabel Blb0Label = fusecontrols::Label("BLB0:", false);
    TComboBox BootBlockB0 = fusecontrols::DropDownList(
        {"Mode 1 (No Features Enabled)", "Mode 2 (No SPM writes to Application Area)",
         "Mode 3 (No SPM/LPM read/writes to Application Area)",
         "Mode 4 (No LPM reads from Application Area)"},
        false);
    TLabel Blb1Label = fusecontrols::Label("BLB1:", false);
    TComboBox BootBlockB1 = fusecontrols::DropDownList(
        {"Mode 1 (No Features Enabled)", "Mode 2 (No SPM writes to Boot loader)",
         "Mode 3 (No SPM/LPM read/writes to Boot loader)",
         "Mode 4 (No LPM reads from Boot loader)"},
        false);
    TLabel BootSizeLabel = fusecontrols::Label("Boot Block Size:", false);
    TComboBox BootSize =
        fusecontrols::DropDownList({"128 Words - 2 Pages", "256 Words - 4 Pages",
                                    "512 Words - 8 Pages", "1024 Words - 16 Pages"},
                                   false);
    TRadioGroup ResetVector =
        fusecontrols::RadioGroup("Reset Vector", {"Application", "Boot Block"}, 0, 1, false);

    // Page "Fuses"
    TLabel GeneralOptionsLabel = fusecontrols::Label("General Options:");
    TCheckListBox GeneralOptions = fusecontrols::CheckList();
    TLabel SutLabel = fusecontrols::Label("SUT:");
    TCheckListBox SutList = fusecontrols::CheckList({"SUT0 Programmed", "SUT1 Programmed"});
    TRadioGroup BodLevel = fusecontrols::RadioGroup(
        "Brown Out Level:", {"2.7V (Fuse Clear)", "4.0V (Fuse Set)"}, 0, 1, false);
    TLabel BrownOutLabel = fusecontrols::Label("Brown-out Detector trigger level:", false);
    TComboBox BODdetlevel = fusecontrols::DropDownList(
        {"111 : BOD Disabled", "110 : 1.8", "101 : 2.7", "100 : 4.3", "011 : 2.3"}, false,
        TComboBoxStyle::csDropDown);
    TLabel NotesLabel = fusecontrols::Label("NOTES:"); // bold
    TLabel NotesText = fusecontrols::Label(
        "A checked box indicates that the fuse is programmed (Set to logical 0)"); // bold
    TLabel MessageLab = fusecontrols::Label("");                                   // word-wrapped
    TGroupBox ClockGroup = fusecontrols::GroupBox("Clock Sources:");
    TLabel ClockSelectLabel = fusecontrols::Label("Device Clock Select:");
    TComboBox ClockSource = fusecontrols::DropDownList({}, true, TComboBoxStyle::csDropDown);
    TLabel CkselLabel = fusecontrols::Label("CKSEL:");
    TCheckListBox CKSEL = fusecontrols::CheckList({}, false); // shown in 4 columns

protected:
    std::vector<fusebits::TFuseBinding> Bindings; // how each letter maps onto the controls
    std::string PreviewLowFuses() override;
    std::string PreviewExtFuses() override;
    std::string PreviewHighFuses() override;
    std::unique_ptr<TBaseFuseForm> CreateSame(TFuseFrameEnv env) const override;

private:
    void ShowFuses(std::string_view map, std::string_view value);
    std::string BuildFuses(std::string_view map, bool ask);
    void UpdateMessageLab();
    void CheckOption(char letter, std::string_view map, std::string_view value);

    // BODLEVEL bits last shown that no line of the brown-out text describes; they are
    // written back unchanged while BODdetlevel has no selection.
    std::array<char, 3> UnlistedBodBits{'1', '1', '1'};
};

} // namespace zel
