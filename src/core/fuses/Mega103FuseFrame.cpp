#include "fuses/Mega103FuseFrame.h"

namespace zel {

using namespace fusebits;

namespace {
constexpr std::string_view kUnit = "fuses/Mega103FuseFrame";
}

TMega103FuseFrame::TMega103FuseFrame(TFuseFrameEnv env) : TBaseFuseForm(std::move(env)) {
    Caption = "fmega103";
    Bind(Startup);
    Bind(EESAVE);
    // The start-up item number is the SUT1 SUT0 pattern.
    LowBindings = {{'Q', TBitForm::ProgrammedGroup, nullptr, &EESAVE},
                   {'R', TBitForm::ItemWeight, nullptr, nullptr, nullptr, 1, &Startup},
                   {'S', TBitForm::ItemWeight, nullptr, nullptr, nullptr, 2, &Startup}};
}

std::unique_ptr<TBaseFuseForm> TMega103FuseFrame::CreateSame(TFuseFrameEnv env) const {
    return std::make_unique<TMega103FuseFrame>(std::move(env));
}

void TMega103FuseFrame::SetLowFuses(std::string_view map, std::string_view value) {
    RequireMapAndValue(kUnit, map, value);
    LowMap = std::string(map);
    ShowBindings(LowBindings, map, value);
    Changed();
}

std::string TMega103FuseFrame::GetLowFuses() {
    RequireMap(kUnit, LowMap);
    return BuildBindings(LowBindings, LowMap);
}

} // namespace zel
