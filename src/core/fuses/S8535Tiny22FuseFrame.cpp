#include "fuses/S8535Tiny22FuseFrame.h"

namespace zel {

using namespace fusebits;

namespace {
constexpr std::string_view kUnit = "fuses/S8535Tiny22FuseFrame";
}

TS8535Tiny22FuseFrame::TS8535Tiny22FuseFrame(TFuseFrameEnv env) : TBaseFuseForm(std::move(env)) {
    Caption = "f8535tiny22";
    Bind(RCEN);
    Bind(FSTRT);
    Bind(SPIEN);
    // "Serial Programming Enabled" is checked while SPIEN is programmed (0).
    LowBindings = {{'K', TBitForm::EnabledBox, &SPIEN},
                   {'L', TBitForm::ProgrammedGroup, nullptr, &RCEN},
                   {'M', TBitForm::ProgrammedGroup, nullptr, &FSTRT}};
}

std::unique_ptr<TBaseFuseForm> TS8535Tiny22FuseFrame::CreateSame(TFuseFrameEnv env) const {
    return std::make_unique<TS8535Tiny22FuseFrame>(std::move(env));
}

void TS8535Tiny22FuseFrame::SetLowFuses(std::string_view map, std::string_view value) {
    RequireMapAndValue(kUnit, map, value);
    LowMap = std::string(map);
    ShowBindings(LowBindings, map, value);
    Changed();
}

std::string TS8535Tiny22FuseFrame::GetLowFuses() {
    RequireMap(kUnit, LowMap);
    return BuildBindings(LowBindings, LowMap);
}

} // namespace zel
