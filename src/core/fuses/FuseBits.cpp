#include "fuses/FuseBits.h"

#include "base/TextCase.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace zel::fusebits {

int LetterPos(std::string_view map, char letter) {
    const auto pos = map.find(letter);
    return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

char ValueAt(std::string_view map, std::string_view value, char letter) {
    const int pos = LetterPos(map, letter);
    if (pos < 0 || static_cast<std::size_t>(pos) >= value.size())
        return '\0';
    return value[static_cast<std::size_t>(pos)];
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        auto line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

void SelectItem(TComboBox& combo, int index) {
    combo.ItemIndex = index >= 0 && index < static_cast<int>(combo.Items.size()) ? index : -1;
}

void SelectItem(TRadioGroup& group, int index) {
    group.ItemIndex = index >= 0 && index < static_cast<int>(group.Items.size()) ? index : -1;
}

void ShowProgrammedBox(TCheckBox& box, std::string_view map, std::string_view value, char letter) {
    box.Enabled = box.Visible = HasLetter(map, letter);
    if (box.Visible)
        box.Checked = IsZero(map, value, letter);
}

void ShowProgrammedGroup(TRadioGroup& group, std::string_view map, std::string_view value,
                         char letter) {
    group.Enabled = HasLetter(map, letter);
    if (group.Enabled)
        SelectItem(group, IsOne(map, value, letter) ? 0 : 1);
}

void ShowBrownOut(TRadioGroup& brownOut, TRadioGroup& bodLevel, std::string_view map,
                  std::string_view value) {
    const bool present = HasLetter(map, 'H');
    brownOut.Enabled = bodLevel.Enabled = present;
    if (present) {
        SelectItem(brownOut, IsOne(map, value, 'H') ? 0 : 1);
        SelectItem(bodLevel, IsOne(map, value, 'I') ? 0 : 1);
    }
}

bool BuildBrownOut(const TRadioGroup& brownOut, const TRadioGroup& bodLevel, char& ch) {
    switch (ch) {
    case 'H':
        ch = ProgrammedIfNotFirst(brownOut);
        return true;
    case 'I':
        ch = ProgrammedIfNotFirst(bodLevel);
        return true;
    default:
        return false;
    }
}

void ShowBindings(std::span<const TFuseBinding> bindings, std::string_view map,
                  std::string_view value) {
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const TFuseBinding& b = bindings[i];
        const bool present = HasLetter(map, b.Letter);
        switch (b.Form) {
        case TBitForm::ProgrammedBox:
            ShowProgrammedBox(*b.Box, map, value, b.Letter);
            break;
        case TBitForm::EnabledBox:
            b.Box->Enabled = present;
            if (present)
                b.Box->Checked = IsZero(map, value, b.Letter);
            break;
        case TBitForm::ProgrammedGroup:
            ShowProgrammedGroup(*b.Group, map, value, b.Letter);
            break;
        case TBitForm::SharedGroup:
            if (present) {
                b.Group->Enabled = true;
                SelectItem(*b.Group, IsOne(map, value, b.Letter) ? 0 : 1);
            }
            break;
        case TBitForm::ShownGroup:
            if (present) {
                b.Group->Visible = true;
                SelectItem(*b.Group, IsZero(map, value, b.Letter) ? 1 : 0);
            }
            break;
        case TBitForm::ItemWeight: {
            bool first = true;
            for (std::size_t j = 0; j < i; ++j)
                first = first &&
                        !(bindings[j].Form == TBitForm::ItemWeight && bindings[j].Combo == b.Combo);
            if (!first)
                break;
            b.Combo->Enabled = present;
            if (!present)
                break;
            int item = 0;
            for (const TFuseBinding& bit : bindings.subspan(i))
                if (bit.Form == TBitForm::ItemWeight && bit.Combo == b.Combo &&
                    IsOne(map, value, bit.Letter))
                    item += bit.Weight;
            SelectItem(*b.Combo, item);
            break;
        }
        case TBitForm::ListItem:
            if (present)
                b.List->Checked[static_cast<std::size_t>(b.Weight)] = IsZero(map, value, b.Letter);
            break;
        case TBitForm::AlwaysProgrammed:
            break;
        }
    }
}

bool BuildBinding(std::span<const TFuseBinding> bindings, char& ch) {
    for (const TFuseBinding& b : bindings) {
        if (b.Letter != ch)
            continue;
        switch (b.Form) {
        case TBitForm::ProgrammedBox:
        case TBitForm::EnabledBox:
            ch = ProgrammedIfChecked(*b.Box);
            break;
        case TBitForm::ProgrammedGroup:
        case TBitForm::SharedGroup:
            ch = ProgrammedIfNotFirst(*b.Group);
            break;
        case TBitForm::ShownGroup:
            ch = b.Group->ItemIndex == 1 ? '0' : '1';
            break;
        case TBitForm::ItemWeight:
            ch = b.Combo->ItemIndex >= 0 && (b.Combo->ItemIndex & b.Weight) ? '1' : '0';
            break;
        case TBitForm::ListItem:
            ch = b.List->Checked[static_cast<std::size_t>(b.Weight)] ? '0' : '1';
            break;
        case TBitForm::AlwaysProgrammed:
            ch = '0';
            break;
        }
        return true;
    }
    return false;
}

std::string BuildBindings(std::span<const TFuseBinding> bindings, std::string_view map) {
    std::string bits(map);
    for (char& ch : bits)
        BuildBinding(bindings, ch);
    return bits;
}

int FindItem(const TCheckListBox& list, std::string_view caption) {
    const auto same = [caption](const std::string& item) { return SameText(item, caption); };
    const auto it = std::find_if(list.Items.begin(), list.Items.end(), same);
    return it == list.Items.end() ? -1 : static_cast<int>(it - list.Items.begin());
}

bool IsChecked(const TCheckListBox& list, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < list.Checked.size() &&
           list.Checked[static_cast<std::size_t>(index)];
}

std::string HexByte(std::uint8_t value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    return {digits[value >> 4], digits[value & 0x0F]};
}

void ContractFault(std::string_view unit, std::string_view what) {
    const std::string message = std::string(what) + " (" + std::string(unit) + ")";
#ifndef NDEBUG
    std::fprintf(stderr, "Assertion failed: %s\n", message.c_str());
    std::abort();
#else
    throw EFuseFrameError(message);
#endif
}

} // namespace zel::fusebits
