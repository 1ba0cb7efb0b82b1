#include "fuses/Tiny1011FuseFrame.h"

#include "fuses/ClockBits.h"

namespace zel {

using namespace fusebits;

namespace {
constexpr std::string_view kUnit = "fuses/Tiny1011FuseFrame";
}

TTiny1011FuseFrame::TTiny1011FuseFrame(TFuseFrameEnv env) : TBaseFuseForm(std::move(env)) {
    Caption = "Tiny 10/11 Fuses";
    // FormCreate
    if (Env.DeviceName == "ATtiny12")
        BodLevel.Items = {"1.8v (Fuse Clear)", "2.7v (Fuse Set)"};
    else
        BodLevel.Items = {"2.7v (Fuse Clear)", "5.0v (Fuse Set)"};
    SelectItem(ResetDisable, 0);
    SelectItem(StartUp, 0);
    SelectItem(BrownOut, 0);
    SelectItem(BodLevel, 0);
    SelectItem(ClockSource, 0);
    Bind(SPIEN);
    for (TRadioGroup* group : {&BodLevel, &BrownOut, &ResetDisable, &StartUp, &INtCap})
        Bind(*group);
    Bind(CKSEL);
    ClockSource.OnChange = [this] { ClockSourceChange(); };
    LowBindings = {{'D', TBitForm::ProgrammedGroup, nullptr, &ResetDisable},
                   {'K', TBitForm::ProgrammedBox, &SPIEN},
                   {'E', TBitForm::ProgrammedGroup, nullptr, &StartUp},
                   {'J', TBitForm::ProgrammedGroup, nullptr, &INtCap}};
}

std::unique_ptr<TBaseFuseForm> TTiny1011FuseFrame::CreateSame(TFuseFrameEnv env) const {
    return std::make_unique<TTiny1011FuseFrame>(std::move(env));
}

void TTiny1011FuseFrame::SetClockHelp(std::string_view text) {
    ShowHelpLines(ClockSource, text);
}

void TTiny1011FuseFrame::SetLowFuses(std::string_view map, std::string_view value) {
    RequireMapAndValue(kUnit, map, value);
    LowMap = std::string(map);
    ShowBrownOut(BrownOut, BodLevel, map, value);
    const int c = clockbits::ShowCksel(CKSEL, map, value);
    ShowBindings(LowBindings, map, value);
    if (!HasLetter(map, 'E'))
        StartUp.Visible = false;
    // ATtiny28's internal capacitor group takes the place of the reset disable group.
    INtCap.Visible = HasLetter(map, 'J');
    if (INtCap.Visible)
        ResetDisable.Visible = false;
    SelectItem(ClockSource, c);
    Changed();
}

std::string TTiny1011FuseFrame::GetLowFuses() {
    RequireMap(kUnit, LowMap);
    std::string bits = LowMap;
    for (char& ch : bits) {
        if (!clockbits::BuildCksel(CKSEL, ch) && !BuildBrownOut(BrownOut, BodLevel, ch))
            BuildBinding(LowBindings, ch);
    }
    return bits;
}

void TTiny1011FuseFrame::ClockSourceChange() {
    ApplyClockSource(CKSEL, ClockSource);
}

TTiny2FuseFrame::TTiny2FuseFrame(TFuseFrameEnv env) : TTiny1011FuseFrame(std::move(env)) {
    Caption = "ftiny2";
    ResetDisable.Visible = false;
    StartUp.Visible = false;
}

std::unique_ptr<TBaseFuseForm> TTiny2FuseFrame::CreateSame(TFuseFrameEnv env) const {
    return std::make_unique<TTiny2FuseFrame>(std::move(env));
}

} // namespace zel
