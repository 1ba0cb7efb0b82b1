#include "fuses/BaseFuseFrame.h"

#include "devices/DeviceObj.h"
#include "fuses/ClockBits.h"

namespace zel {

using namespace fusebits;

namespace {
constexpr std::string_view kUnit = "fuses/BaseFuseFrame";
}

TBaseFuseForm::TBaseFuseForm(TFuseFrameEnv env) : Env(std::move(env)) {
    // FormCreate
    SecuritySelector.ItemIndex = 0;
    Bind(SecuritySelector);
}

TBaseFuseForm::~TBaseFuseForm() {
    if (OnDestroy)
        OnDestroy();
}

void TBaseFuseForm::SetLowFuses(std::string_view, std::string_view) {
    NotProvided("SetLowFuses");
}
void TBaseFuseForm::SetExtFuses(std::string_view, std::string_view) {
    NotProvided("SetExtFuses");
}
void TBaseFuseForm::SetHighFuses(std::string_view, std::string_view) {
    NotProvided("SetHighFuses");
}
std::string TBaseFuseForm::GetLowFuses() {
    NotProvided("GetLowFuses");
}
std::string TBaseFuseForm::GetExtFuses() {
    NotProvided("GetExtFuses");
}
std::string TBaseFuseForm::GetHighFuses() {
    NotProvided("GetHighFuses");
}

void TBaseFuseForm::SetBootSizeHelp(std::string_view) {}
void TBaseFuseForm::SetClockHelp(std::string_view) {}
void TBaseFuseForm::SetBodLevelHelp(std::string_view) {}

void TBaseFuseForm::SetLockBits(std::string_view map, std::string_view value) {
    LockMap = std::string(map);
    ShowLockMode(map, value);
    Changed();
}

void TBaseFuseForm::ShowLockMode(std::string_view map, std::string_view value) {
    const int p = (IsOne(map, value, 'T') ? 1 : 0) + (IsOne(map, value, 'U') ? 2 : 0);
    if (p != 1) // LB1 unprogrammed with LB2 programmed is no mode: keep the selection
        SelectItem(SecuritySelector, p == 0 ? 2 : p == 2 ? 1 : 0);
}

std::uint8_t TBaseFuseForm::GetLockBits() {
    // An empty map would make every lock bit programmed.
    RequireMap(kUnit, LockMap);
    std::string bits = LockMap;
    for (char& c : bits) {
        if (c == 'T')
            c = SecuritySelector.ItemIndex == 0 ? '1' : '0';
        else if (c == 'U')
            c = SecuritySelector.ItemIndex == 2 ? '0' : '1';
    }
    return BitsToByte(bits);
}

std::unique_ptr<TBaseFuseForm> TBaseFuseForm::NewFrame() const {
    return CreateSame(Env);
}

std::unique_ptr<TBaseFuseForm> TBaseFuseForm::CreateSame(TFuseFrameEnv env) const {
    return std::make_unique<TBaseFuseForm>(std::move(env));
}

void TBaseFuseForm::ShowLowFuses(std::string_view value) {
    SetLowFuses(LowMap, value);
}
void TBaseFuseForm::ShowExtFuses(std::string_view value) {
    SetExtFuses(ExtMap, value);
}
void TBaseFuseForm::ShowHighFuses(std::string_view value) {
    SetHighFuses(HighMap, value);
}

void TBaseFuseForm::ShowLockBits(std::string_view value, std::string_view map) {
    if (map.empty()) {
        SetLockBits(std::string(LockMap), value);
        return;
    }
    const std::string kept = LockMap;
    SetLockBits(map, value);
    LockMap = kept;
    Changed();
}

void TBaseFuseForm::Bind(TComboBox& combo) {
    combo.OnChange = [this] { Changed(); };
}
void TBaseFuseForm::Bind(TRadioGroup& group) {
    group.OnClick = [this] { Changed(); };
}
void TBaseFuseForm::Bind(TCheckBox& box) {
    box.OnClick = [this] { Changed(); };
}
void TBaseFuseForm::Bind(TCheckListBox& list) {
    list.OnClickCheck = [this](int) { Changed(); };
}

void TBaseFuseForm::Changed() {
    UpdateValueLabels();
    if (OnChange)
        OnChange();
}

void TBaseFuseForm::UpdateValueLabels() {
    // Each byte by the name the status list gives it ("Fuses=...", "HighFuses=...").
    const auto show = [](TLabel& label, bool present, const std::string& name, auto&& value) {
        label.Visible = present;
        label.Caption = present ? name + "=0x" + HexByte(value()) : std::string();
    };
    show(LowValueLab, !LowMap.empty(), "Fuses", [this] { return BitsToByte(PreviewLowFuses()); });
    show(HighValueLab, !HighMap.empty(), "HighFuses",
         [this] { return BitsToByte(PreviewHighFuses()); });
    show(ExtValueLab, !ExtMap.empty(), "ExtFuses",
         [this] { return BitsToByte(PreviewExtFuses()); });
    show(LockValueLab, !LockMap.empty(), "Lockbits", [this] { return PreviewLockBits(); });
}

void TBaseFuseForm::ShowHelpLines(TComboBox& combo, std::string_view text) {
    if (!text.empty())
        combo.SetItems(SplitLines(text));
    Changed();
}

void TBaseFuseForm::ApplyClockSource(const TCheckListBox& cksel, const TComboBox& clockSource) {
    const auto value =
        clockbits::WithClockSource(cksel, clockSource, [this] { return GetLowFuses(); });
    if (value)
        SetLowFuses(std::string(LowMap), ByteToBits(*value));
}

void TBaseFuseForm::RequireMapAndValue(std::string_view unit, std::string_view map,
                                       std::string_view value) {
    if (map.empty() || value.empty())
        ContractFault(unit, "fuse map and value must not be empty");
}

void TBaseFuseForm::RequireMap(std::string_view unit, std::string_view map) {
    if (map.empty())
        ContractFault(unit, "no fuse map has been given");
}

void TBaseFuseForm::NotProvided(std::string_view operation) const {
    ContractFault(kUnit, std::string(ClassName()) + " does not provide " + std::string(operation));
}

} // namespace zel
