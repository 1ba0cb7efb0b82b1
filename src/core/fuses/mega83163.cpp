#include "fuses/mega83163.h"

#include "fuses/BootBits.h"
#include "fuses/ClockBits.h"

namespace zel {

using namespace fusebits;

namespace {
constexpr std::string_view kUnit = "fuses/mega83163";
} // namespace

Tfmega83163::Tfmega83163(TFuseFrameEnv env) : TBaseFuseForm(std::move(env)) {
    Caption = "fmega83163";
    Label1.Caption = "ISP Lock bits:";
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
}

std::unique_ptr<TBaseFuseForm> Tfmega83163::CreateSame(TFuseFrameEnv env) const {
    return std::make_unique<Tfmega83163>(std::move(env));
}

void Tfmega83163::SetBootSizeHelp(std::string_view text) {
    ShowHelpLines(BootSize, text);
}

void Tfmega83163::SetClockHelp(std::string_view text) {
    ShowHelpLines(ClockSource, text);
}

void Tfmega83163::SetLowFuses(std::string_view map, std::string_view value) {
    RequireMapAndValue(kUnit, map, value);
    LowMap = std::string(map);
    // "Serial Programming Enabled" is checked while SPIEN is programmed (0).
    ShowProgrammedBox(SPIEN, map, value, 'K');
    const int c = clockbits::ShowCksel(CKSEL, map, value);
    if (HasLetter(map, 'O')) {
        Label7.Visible = BootSize.Visible = true;
    } else if (!HasLetter(ExtMap, 'O')) {
        ResetVector.Enabled = false;
        Label7.Visible = BootSize.Visible = false;
    }
    ShowBrownOut(BrownOut, BodLevel, map, value);
    if (HasLetter(map, 'N')) {
        ResetVector.Enabled = true;
        SelectItem(ResetVector, IsOne(map, value, 'N') ? 0 : 1);
    } else if (!HasLetter(ExtMap, 'N')) {
        ResetVector.Enabled = false;
    }
    SelectItem(ClockSource, c);
    Changed();
}

void Tfmega83163::SetExtFuses(std::string_view map, std::string_view value) {
    RequireMapAndValue(kUnit, map, value);
    ExtMap = std::string(map);
    ShowProgrammedBox(EESAVE, map, value, 'Q');
    ShowProgrammedBox(JTAGEN, map, value, 'Z');
    ShowProgrammedBox(OCDEN, map, value, 'G');
    if (HasLetter(map, 'P')) {
        BootSize.Enabled = BootSize.Visible = true;
        Label7.Enabled = Label7.Visible = true;
        bootbits::ShowBootSize(BootSize, map, value);
    } else {
        BootSize.Enabled = BootSize.Visible = false;
        Label7.Enabled = Label7.Visible = false;
    }
    if (HasLetter(map, 'N')) {
        ResetVector.Enabled = true;
        SelectItem(ResetVector, IsOne(map, value, 'N') ? 0 : 1);
    }
    Changed();
}

std::string Tfmega83163::GetLowFuses() {
    RequireMap(kUnit, LowMap);
    std::string bits = LowMap;
    for (char& ch : bits) {
        if (clockbits::BuildCksel(CKSEL, ch) || BuildBrownOut(BrownOut, BodLevel, ch))
            continue;
        switch (ch) {
        case 'N':
            ch = ProgrammedIfNotFirst(ResetVector);
            break;
        case 'K':
            ch = ProgrammedIfChecked(SPIEN);
            break;
        default:
            break;
        }
    }
    return bits;
}

std::string Tfmega83163::GetExtFuses() {
    RequireMap(kUnit, ExtMap);
    std::string bits = ExtMap;
    for (char& ch : bits) {
        if (bootbits::BuildBootSize(BootSize, ch))
            continue;
        switch (ch) {
        case 'G':
            ch = ProgrammedIfChecked(OCDEN);
            break;
        case 'Q':
            ch = ProgrammedIfChecked(EESAVE);
            break;
        case 'Z':
            ch = ProgrammedIfChecked(JTAGEN);
            break;
        case 'N':
            ch = ProgrammedIfNotFirst(ResetVector);
            break;
        default:
            break;
        }
    }
    return bits;
}

void Tfmega83163::ClockSourceChange() {
    ApplyClockSource(CKSEL, ClockSource);
}

void Tfmega83163::SetLockBits(std::string_view map, std::string_view value) {
    LockMap = std::string(map);
    ShowLockMode(map, value);
    // A boot-lock selector is set only from a map that holds both of its bits.
    bootbits::ShowBootLock(BootBLockB0, map, value, 'V', 'W');
    bootbits::ShowBootLock(BootBlockB1, map, value, 'X', 'Y');
    Changed();
}

std::uint8_t Tfmega83163::GetLockBits() {
    return bootbits::LockByte(SecuritySelector.ItemIndex, BootBLockB0.ItemIndex,
                              BootBlockB1.ItemIndex);
}

} // namespace zel
