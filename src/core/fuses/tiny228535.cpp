#include "fuses/tiny228535.h"

namespace zel {

using namespace fusebits;

namespace {
constexpr std::string_view kUnit = "fuses/tiny228535";
}

Tf8535tiny22::Tf8535tiny22(TFuseFrameEnv env) : TBaseFuseForm(std::move(env)) {
    Caption = "f8535tiny22";
    Bind(RCEN);
    Bind(FSTRT);
    Bind(SPIEN);
}

std::unique_ptr<TBaseFuseForm> Tf8535tiny22::CreateSame(TFuseFrameEnv env) const {
    return std::make_unique<Tf8535tiny22>(std::move(env));
}

void Tf8535tiny22::SetLowFuses(std::string_view map, std::string_view value) {
    RequireMapAndValue(kUnit, map, value);
    LowMap = std::string(map);
    SPIEN.Enabled = HasLetter(map, 'K');
    // "Serial Programming Enabled" is checked while SPIEN is programmed (0).
    if (SPIEN.Enabled)
        SPIEN.Checked = IsZero(map, value, 'K');
    ShowProgrammedGroup(RCEN, map, value, 'L');
    ShowProgrammedGroup(FSTRT, map, value, 'M');
    Changed();
}

std::string Tf8535tiny22::GetLowFuses() {
    RequireMap(kUnit, LowMap);
    std::string bits = LowMap;
    for (char& ch : bits) {
        switch (ch) {
        case 'K':
            ch = ProgrammedIfChecked(SPIEN);
            break;
        case 'L':
            ch = ProgrammedIfNotFirst(RCEN);
            break;
        case 'M':
            ch = ProgrammedIfNotFirst(FSTRT);
            break;
        default:
            break;
        }
    }
    return bits;
}

} // namespace zel
