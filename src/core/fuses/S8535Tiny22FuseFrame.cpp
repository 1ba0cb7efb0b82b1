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
}

std::unique_ptr<TBaseFuseForm> TS8535Tiny22FuseFrame::CreateSame(TFuseFrameEnv env) const {
    return std::make_unique<TS8535Tiny22FuseFrame>(std::move(env));
}

void TS8535Tiny22FuseFrame::SetLowFuses(std::string_view map, std::string_view value) {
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

std::string TS8535Tiny22FuseFrame::GetLowFuses() {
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
