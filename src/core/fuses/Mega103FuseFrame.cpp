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
}

std::unique_ptr<TBaseFuseForm> TMega103FuseFrame::CreateSame(TFuseFrameEnv env) const {
    return std::make_unique<TMega103FuseFrame>(std::move(env));
}

void TMega103FuseFrame::SetLowFuses(std::string_view map, std::string_view value) {
    RequireMapAndValue(kUnit, map, value);
    LowMap = std::string(map);
    ShowProgrammedGroup(EESAVE, map, value, 'Q');
    Startup.Enabled = HasLetter(map, 'R');
    if (Startup.Enabled) {
        // The item number is the SUT1 SUT0 pattern.
        SelectItem(Startup, (IsOne(map, value, 'R') ? 1 : 0) + (IsOne(map, value, 'S') ? 2 : 0));
    }
    Changed();
}

std::string TMega103FuseFrame::GetLowFuses() {
    RequireMap(kUnit, LowMap);
    std::string bits = LowMap;
    for (char& ch : bits) {
        switch (ch) {
        case 'Q':
            ch = EESAVE.ItemIndex == 0 ? '1' : '0';
            break;
        case 'R':
            ch = Startup.ItemIndex == 1 || Startup.ItemIndex == 3 ? '1' : '0';
            break;
        case 'S':
            ch = Startup.ItemIndex == 2 || Startup.ItemIndex == 3 ? '1' : '0';
            break;
        default:
            break;
        }
    }
    return bits;
}

} // namespace zel
