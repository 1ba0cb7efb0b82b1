#include "fuses/MapFuseFrame.h"

#include "fuses/BootBits.h"
#include "fuses/ClockBits.h"
#include "ui/UIService.h"

namespace zel {

using namespace fusebits;

namespace {
constexpr std::string_view kUnit = "fuses/MapFuseFrame";

const char* OptionLabel(char letter) {
    for (const auto& option : TMapFuseFrame::OptionLabels)
        if (option.Letter == letter)
            return option.Label;
    return nullptr;
}

int BodLetterBit(char letter) {
    switch (letter) {
    case 'g':
        return 0;
    case 'h':
        return 1;
    case 'i':
        return 2;
    default:
        return -1;
    }
}
} // namespace

const std::array<TMapFuseFrame::TOptionLabel, 22> TMapFuseFrame::OptionLabels{{
    {'o', "Enable PSCOUT Reset Value (PSCRV)"},
    {'l', "Enable PSC2 Reset Behaviour (PSC2RB)"},
    {'m', "Enable PSC1 Reset Behaviour (PSC1RB)"},
    {'n', "Enable PSC0 Reset Behaviour (PSC0RB)"},
    {'j', "Enable Self programming (SPMEN or SELFPRGEN)"},
    {'k', "Enable debugWire (DWEN)"},
    {'d', "Enable Atmega161 compatibility mode (M161C)"},
    {'c', "Enable PLL internal clock"},
    {'b', "Enable AT90S8535 compatibility mode (S8535C)"},
    {'a', "Enable AT90S4414/8515 compatibility mode (S8515C)"},
    {'$', "Enable ATmega103 compatibility mode (M103C)"},
    {'+', "Watchdog Always On (WDTON)"},
    {'G', "Enable OCD (OCDEN)"},
    {'Z', "Enable JTAG (JTAGEN)"},
    {'!', "CKOPT Programmed"},
    {'Q', "EEPROM memory is preserved after Chip Erase (EESAVE)"},
    {'H', "Enable Brown Out Detector (BODEN)"},
    {'w', "Enable Hardware Boot pin (HWBE)"},
    {'y', "Disable Clock Failure Detection (CFD)"},
    {'D', "RESET Pin is I/O (RSTDISBL)"},
    {'e', "Enable Divide clock by 8 (CKDIV8)"},
    {'f', "Enable Clock Output (CKOUT)"},
}};

TMapFuseFrame::TMapFuseFrame(TFuseFrameEnv env) : TBaseFuseForm(std::move(env)) {
    // The inherited lock selector lies under the page control and plays no part.
    SecurityLabel.Caption = "Lock Bits:";
    SecurityLabel.Visible = false;
    SecuritySelector.Visible = false;

    TTabSheet lockbits;
    lockbits.Name = "Lockbits";
    lockbits.Caption = "Lockbits & Boot Options";
    TTabSheet fuses;
    fuses.Name = "FusesTab";
    fuses.Caption = "Fuses";
    Tabs.Pages = {lockbits, fuses};
    Tabs.ActivePageIndex = 1;

    for (TComboBox* combo : {&LB, &BootBlockB0, &BootBlockB1, &BootSize, &BODdetlevel})
        Bind(*combo);
    for (TRadioGroup* group : {&ResetVector, &BodLevel})
        Bind(*group);
    for (TCheckListBox* list : {&GeneralOptions, &SutList, &CKSEL})
        Bind(*list);
    ClockSource.OnChange = [this] { ClockSourceChange(); };
    // The letters with a control of their own; the options list, CKSEL, BODLEVEL and the boot
    // size follow their own tables. SPIEN is never written unprogrammed from here.
    Bindings = {{'I', TBitForm::ShownGroup, nullptr, &BodLevel},
                {'N', TBitForm::ShownGroup, nullptr, &ResetVector},
                {'R', TBitForm::ListItem, nullptr, nullptr, &SutList, 0},
                {'S', TBitForm::ListItem, nullptr, nullptr, &SutList, 1},
                {'K', TBitForm::AlwaysProgrammed}};
}

std::unique_ptr<TBaseFuseForm> TMapFuseFrame::CreateSame(TFuseFrameEnv env) const {
    return std::make_unique<TMapFuseFrame>(std::move(env));
}

void TMapFuseFrame::SetBootSizeHelp(std::string_view text) {
    ShowHelpLines(BootSize, text);
}

void TMapFuseFrame::SetClockHelp(std::string_view text) {
    ShowHelpLines(ClockSource, text);
}

void TMapFuseFrame::SetBodLevelHelp(std::string_view text) {
    ShowHelpLines(BODdetlevel, text);
}

void TMapFuseFrame::CheckOption(char letter, std::string_view map, std::string_view value) {
    if (!HasLetter(map, letter))
        return;
    const char* label = OptionLabel(letter);
    int index = FindItem(GeneralOptions, label);
    if (index < 0) {
        GeneralOptions.Add(label);
        index = static_cast<int>(GeneralOptions.Items.size()) - 1;
    }
    GeneralOptions.Checked[static_cast<std::size_t>(index)] = IsZero(map, value, letter);
}

void TMapFuseFrame::ShowFuses(std::string_view map, std::string_view value) {
    ShowBindings(Bindings, map, value);
    if (HasLetter(map, 'P')) {
        BootSize.Visible = true;
        BootSizeLabel.Visible = true;
        bootbits::ShowBootSize(BootSize, map, value);
    }
    for (const auto& option : OptionLabels) {
        if (option.Letter == 'e' || option.Letter == 'f')
            continue;
        CheckOption(option.Letter, map, value);
    }
    CheckOption('e', map, value);
    CheckOption('f', map, value);
    UpdateMessageLab();
    if (HasLetter(map, 'g')) {
        BODdetlevel.Visible = true;
        BrownOutLabel.Visible = true;
        int b = (IsOne(map, value, 'g') ? 1 : 0) + (IsOne(map, value, 'h') ? 2 : 0) +
                (IsOne(map, value, 'i') ? 4 : 0);
        if (!HasLetter(map, 'h'))
            b += 2;
        if (!HasLetter(map, 'i'))
            b += 4;
        // Line i of the brown-out text describes the bit pattern 7 - i.
        SelectItem(BODdetlevel, 7 - b);
        for (char letter : {'g', 'h', 'i'})
            UnlistedBodBits[static_cast<std::size_t>(BodLetterBit(letter))] =
                IsZero(map, value, letter) ? '0' : '1';
    }
}

void TMapFuseFrame::UpdateMessageLab() {
    // The note belongs to the device, not to the byte shown last: keep it while any of its
    // maps holds the SPIEN bit.
    const bool spien = HasLetter(LowMap, 'K') || HasLetter(ExtMap, 'K') || HasLetter(HighMap, 'K');
    MessageLab.Caption = spien ? SpienNote : "";
}

void TMapFuseFrame::SetLowFuses(std::string_view map, std::string_view value) {
    RequireMapAndValue(kUnit, map, value);
    LowMap = std::string(map);
    CKSEL.Clear();
    int c = 0;
    // The CKSEL list shows the highest bit first.
    for (auto it = clockbits::CkselBits.rbegin(); it != clockbits::CkselBits.rend(); ++it) {
        const auto& bit = *it;
        if (!HasLetter(map, bit.Letter))
            continue;
        CKSEL.Add(bit.Caption, IsZero(map, value, bit.Letter));
        if (!IsZero(map, value, bit.Letter))
            c += bit.Weight;
    }
    ShowFuses(map, value);
    // Line c of the clock text describes CKSEL value c.
    SelectItem(ClockSource, c);
    Changed();
}

void TMapFuseFrame::SetExtFuses(std::string_view map, std::string_view value) {
    RequireMapAndValue(kUnit, map, value);
    ExtMap = std::string(map);
    ShowFuses(map, value);
    Changed();
}

void TMapFuseFrame::SetHighFuses(std::string_view map, std::string_view value) {
    RequireMapAndValue(kUnit, map, value);
    HighMap = std::string(map);
    ShowFuses(map, value);
    Changed();
}

std::string TMapFuseFrame::BuildFuses(std::string_view map, bool ask) {
    RequireMap(kUnit, map);
    std::string bits(map);
    for (char& ch : bits) {
        const char letter = ch;
        if (letter == 'D') {
            const int index = FindItem(GeneralOptions, OptionLabel('D'));
            if (!IsChecked(GeneralOptions, index)) {
                ch = '1';
            } else if (!ask) {
                ch = '0';
            } else if (Env.UI != nullptr &&
                       Env.UI->MessageDlg(RstdisblQuestion, TMsgDlgType::mtWarning, mbYes | mbNo,
                                          {}, mbNo) == TModalResult::mrYes) {
                ch = '0';
            } else {
                // No (or nobody to ask): the reset pin stays a reset pin.
                ch = '1';
                GeneralOptions.Checked[static_cast<std::size_t>(index)] = false;
            }
        } else if (const char* label = OptionLabel(letter)) {
            ch = IsChecked(GeneralOptions, FindItem(GeneralOptions, label)) ? '0' : '1';
        } else if (const auto* bit = clockbits::CkselBit(letter)) {
            ch = IsChecked(CKSEL, FindItem(CKSEL, bit->Caption)) ? '0' : '1';
        } else if (BodLetterBit(letter) >= 0) {
            const int bitNo = BodLetterBit(letter);
            if (BODdetlevel.ItemIndex >= 0)
                ch = (BODdetlevel.ItemIndex >> bitNo) & 1 ? '0' : '1';
            else
                ch = UnlistedBodBits[static_cast<std::size_t>(bitNo)];
        } else if (!BuildBinding(Bindings, ch)) {
            bootbits::BuildBootSize(BootSize, ch);
        }
    }
    return bits;
}

std::string TMapFuseFrame::GetLowFuses() {
    auto bits = BuildFuses(LowMap, true);
    Changed();
    return bits;
}

std::string TMapFuseFrame::GetExtFuses() {
    auto bits = BuildFuses(ExtMap, true);
    Changed();
    return bits;
}

std::string TMapFuseFrame::GetHighFuses() {
    auto bits = BuildFuses(HighMap, true);
    Changed();
    return bits;
}

std::string TMapFuseFrame::PreviewLowFuses() {
    return BuildFuses(LowMap, false);
}
std::string TMapFuseFrame::PreviewExtFuses() {
    return BuildFuses(ExtMap, false);
}
std::string TMapFuseFrame::PreviewHighFuses() {
    return BuildFuses(HighMap, false);
}

void TMapFuseFrame::ClockSourceChange() {
    // The clock source list is the only way to change CKSEL; its boxes are disabled.
    ApplyClockSource(CKSEL, ClockSource);
}

void TMapFuseFrame::SetLockBits(std::string_view map, std::string_view value) {
    LockMap = std::string(map);
    // A selector is set only from a map that holds both of its bits; a device without boot
    // lock bits keeps its hidden selectors unselected, so those bits are written as 1.
    if (HasLetter(map, 'T') && HasLetter(map, 'U')) {
        const int p = (IsOne(map, value, 'T') ? 1 : 0) + (IsOne(map, value, 'U') ? 2 : 0);
        static constexpr int kLbItem[] = {2, 3, 1, 0}; // item 3 does not exist: no selection
        SelectItem(LB, kLbItem[p]);
    }
    const auto bootLock = [&](char low, char high, TComboBox& selector, TLabel& label) {
        if (bootbits::ShowBootLock(selector, map, value, low, high))
            selector.Visible = label.Visible = true;
    };
    bootLock('V', 'W', BootBlockB0, Blb0Label);
    bootLock('X', 'Y', BootBlockB1, Blb1Label);
    Changed();
}

std::uint8_t TMapFuseFrame::GetLockBits() {
    return bootbits::LockByte(LB.ItemIndex, BootBlockB0.ItemIndex, BootBlockB1.ItemIndex);
}

} // namespace zel
