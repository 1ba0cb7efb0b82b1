#include "fuses/mega103.h"

namespace zel {

using namespace fusebits;

namespace {
constexpr std::string_view kUnit = "fuses/mega103";
}

Tfmega103::Tfmega103(TFuseFrameEnv env) : TBaseFuseForm(std::move(env)) {
    Caption = "fmega103";
    Bind(Startup);
    Bind(EESAVE);
}

std::unique_ptr<TBaseFuseForm> Tfmega103::CreateSame(TFuseFrameEnv env) const {
    return std::make_unique<Tfmega103>(std::move(env));
}

void Tfmega103::SetLowFuses(std::string_view map, std::string_view value) {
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

std::string Tfmega103::GetLowFuses() {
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
