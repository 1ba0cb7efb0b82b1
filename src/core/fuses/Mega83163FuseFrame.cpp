#include "fuses/Mega83163FuseFrame.h"

#include "fuses/BootBits.h"
#include "fuses/ClockBits.h"

namespace zel {

using namespace fusebits;

namespace {
constexpr std::string_view kUnit = "fuses/Mega83163FuseFrame";
} // namespace

TMega83163FuseFrame::TMega83163FuseFrame(TFuseFrameEnv env) : TBaseFuseForm(std::move(env)) {
    Caption = "fmega83163";
    SecurityLabel.Caption = "ISP Lock bits:";
    // FormCreate
    SelectItem(BootSize, 0);
    SelectItem(BrownOut, 0);
    SelectItem(BootBLockB0, 0);
    SelectItem(BootBlockB1, 0);
    for (TComboBox* combo : {&BootBLockB0, &BootBlockB1, &BootSize})
        Bind(*combo);
    for (TRadioGroup* group : {&ResetVector, &BrownOut, &BodLevel})
        Bind(*group);
    for (TCheckBox* box : {&SPIEN, &JTAGEN, &EESAVE, &OCDEN})
        Bind(*box);
    Bind(CKSEL);
    ClockSource.OnChange = [this] { ClockSourceChange(); };
    // BOOTRST (N) sits in the low byte of some devices and in the extended byte of others.
    LowBindings = {{'K', TBitForm::ProgrammedBox, &SPIEN},
                   {'N', TBitForm::SharedGroup, nullptr, &ResetVector}};
    ExtBindings = {{'Q', TBitForm::ProgrammedBox, &EESAVE},
                   {'Z', TBitForm::ProgrammedBox, &JTAGEN},
                   {'G', TBitForm::ProgrammedBox, &OCDEN},
                   {'N', TBitForm::SharedGroup, nullptr, &ResetVector}};
}

std::unique_ptr<TBaseFuseForm> TMega83163FuseFrame::CreateSame(TFuseFrameEnv env) const {
    return std::make_unique<TMega83163FuseFrame>(std::move(env));
}

void TMega83163FuseFrame::SetBootSizeHelp(std::string_view text) {
    ShowHelpLines(BootSize, text);
}

void TMega83163FuseFrame::SetClockHelp(std::string_view text) {
    ShowHelpLines(ClockSource, text);
}

void TMega83163FuseFrame::SetLowFuses(std::string_view map, std::string_view value) {
    RequireMapAndValue(kUnit, map, value);
    LowMap = std::string(map);
    const int c = clockbits::ShowCksel(CKSEL, map, value);
    if (HasLetter(map, 'O')) {
        BootSizeLabel.Visible = BootSize.Visible = true;
    } else if (!HasLetter(ExtMap, 'O')) {
        ResetVector.Enabled = false;
        BootSizeLabel.Visible = BootSize.Visible = false;
    }
    ShowBrownOut(BrownOut, BodLevel, map, value);
    // "Serial Programming Enabled" is checked while SPIEN is programmed (0).
    ShowBindings(LowBindings, map, value);
    if (!HasLetter(map, 'N') && !HasLetter(ExtMap, 'N'))
        ResetVector.Enabled = false;
    SelectItem(ClockSource, c);
    Changed();
}

void TMega83163FuseFrame::SetExtFuses(std::string_view map, std::string_view value) {
    RequireMapAndValue(kUnit, map, value);
    ExtMap = std::string(map);
    ShowBindings(ExtBindings, map, value);
    if (HasLetter(map, 'P')) {
        BootSize.Enabled = BootSize.Visible = true;
        BootSizeLabel.Enabled = BootSizeLabel.Visible = true;
        bootbits::ShowBootSize(BootSize, map, value);
    } else {
        BootSize.Enabled = BootSize.Visible = false;
        BootSizeLabel.Enabled = BootSizeLabel.Visible = false;
    }
    Changed();
}

std::string TMega83163FuseFrame::GetLowFuses() {
    RequireMap(kUnit, LowMap);
    std::string bits = LowMap;
    for (char& ch : bits) {
        if (!clockbits::BuildCksel(CKSEL, ch) && !BuildBrownOut(BrownOut, BodLevel, ch))
            BuildBinding(LowBindings, ch);
    }
    return bits;
}

std::string TMega83163FuseFrame::GetExtFuses() {
    RequireMap(kUnit, ExtMap);
    std::string bits = ExtMap;
    for (char& ch : bits) {
        if (!bootbits::BuildBootSize(BootSize, ch))
            BuildBinding(ExtBindings, ch);
    }
    return bits;
}

void TMega83163FuseFrame::ClockSourceChange() {
    ApplyClockSource(CKSEL, ClockSource);
}

void TMega83163FuseFrame::SetLockBits(std::string_view map, std::string_view value) {
    LockMap = std::string(map);
    ShowLockMode(map, value);
    // A boot-lock selector is set only from a map that holds both of its bits.
    bootbits::ShowBootLock(BootBLockB0, map, value, 'V', 'W');
    bootbits::ShowBootLock(BootBlockB1, map, value, 'X', 'Y');
    Changed();
}

std::uint8_t TMega83163FuseFrame::GetLockBits() {
    return bootbits::LockByte(SecuritySelector.ItemIndex, BootBLockB0.ItemIndex,
                              BootBlockB1.ItemIndex);
}

} // namespace zel
