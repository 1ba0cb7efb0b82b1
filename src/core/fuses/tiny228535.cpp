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
    RCEN.Enabled = HasLetter(map, 'L');
    if (RCEN.Enabled)
        SelectItem(RCEN, IsOne(map, value, 'L') ? 0 : 1);
    FSTRT.Enabled = HasLetter(map, 'M');
    if (FSTRT.Enabled)
        SelectItem(FSTRT, IsOne(map, value, 'M') ? 0 : 1);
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
