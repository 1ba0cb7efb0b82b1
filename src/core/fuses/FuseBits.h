#pragma once
// Reading fuse values through bit maps, shared by every fuse frame. A map names each bit
// of a byte by a letter (first character = bit 7); the value at a letter is the character
// of the value text at the letter's first position in the map.

#include "base/isperrors.h"
#include "fuses/FuseControls.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

// Raised in release builds where a debug build stops on an assertion: a frame was given
// or asked for something the frame contract rules out (an empty map, a byte it lacks).
class EFuseFrameError : public Exception {
public:
    explicit EFuseFrameError(const std::string& message) : Exception(message) {}
};

namespace fusebits {

// Position of the first occurrence of letter in map, or -1.
int LetterPos(std::string_view map, char letter);
inline bool HasLetter(std::string_view map, char letter) {
    return LetterPos(map, letter) >= 0;
}

// The value character at letter's position; '\0' when the map lacks the letter or the
// value is too short to reach it (such a bit is neither '0' nor '1').
char ValueAt(std::string_view map, std::string_view value, char letter);
inline bool IsOne(std::string_view map, std::string_view value, char letter) {
    return ValueAt(map, value, letter) == '1';
}
inline bool IsZero(std::string_view map, std::string_view value, char letter) {
    return ValueAt(map, value, letter) == '0';
}

// Lines of a help text: CR LF separated, a final line break adds no line.
std::vector<std::string> SplitLines(std::string_view text);

// Selects item index when it exists, otherwise nothing (-1), like a list control does.
void SelectItem(TComboBox& combo, int index);
void SelectItem(TRadioGroup& group, int index);

// A fuse bit as the value of a control: programmed (0) while the box is checked, or while
// the group's choice is other than its first.
inline char ProgrammedIfChecked(const TCheckBox& box) {
    return box.Checked ? '0' : '1';
}
inline char ProgrammedIfNotFirst(const TRadioGroup& group) {
    return group.ItemIndex != 0 ? '0' : '1';
}

// A box that shows whether letter's bit is programmed: shown and enabled only while map
// holds the letter, and then checked for a 0.
void ShowProgrammedBox(TCheckBox& box, std::string_view map, std::string_view value, char letter);
// The same for a group of two choices: enabled only while map holds the letter, and then set
// to its first item for a 1, its second otherwise.
void ShowProgrammedGroup(TRadioGroup& group, std::string_view map, std::string_view value,
                         char letter);

// The brown-out detector's two groups: enabled only while map holds BODEN (H), and then set
// from BODEN and BODLEVEL (I), the first item for an unprogrammed bit.
void ShowBrownOut(TRadioGroup& brownOut, TRadioGroup& bodLevel, std::string_view map,
                  std::string_view value);
// For BODEN (H) or BODLEVEL (I), sets ch from those groups and answers true; false for other
// letters.
bool BuildBrownOut(const TRadioGroup& brownOut, const TRadioGroup& bodLevel, char& ch);

// How one letter of a map travels between a fuse byte and a control of a frame. Each frame
// keeps one table of these, read both by the side that shows a value and by the side that
// builds one, so a letter cannot be shown one way and written another.
enum class TBitForm {
    ProgrammedBox,   // box shown and enabled while the map holds the letter, checked for a 0
    EnabledBox,      // box enabled while the map holds the letter, checked for a 0
    ProgrammedGroup, // two choices, enabled while the map holds the letter: first item for a 1;
                     // written 1 only from the first item
    SharedGroup,     // two choices whose letter may sit in either of two bytes: enabled and set
                     // (first item for a 1) by the byte that holds it, left alone by the other;
                     // written 1 only from the first item
    ShownGroup,      // two choices, made visible by the letter: second item for a 0; written 0
                     // only from the second item
    ItemWeight,      // one bit (Weight) of a list's item number, 1 where the bit is set; the
                     // list's first such letter enables it
    ListItem,        // item Weight of a check list, checked for a 0
    AlwaysProgrammed // written 0 whatever is shown (serial programming stays enabled)
};

struct TFuseBinding {
    char Letter;
    TBitForm Form;
    TCheckBox* Box = nullptr;
    TRadioGroup* Group = nullptr;
    TCheckListBox* List = nullptr;
    int Weight = 0; // ItemWeight: the item-number weight; ListItem: the item index
    TComboBox* Combo = nullptr;
};

// Shows every bound letter of map from value.
void ShowBindings(std::span<const TFuseBinding> bindings, std::string_view map,
                  std::string_view value);
// For a bound letter, sets ch from its control and answers true; false for other letters.
bool BuildBinding(std::span<const TFuseBinding> bindings, char& ch);
// map with every bound letter replaced by its bit (for a frame whose byte is all bindings).
std::string BuildBindings(std::span<const TFuseBinding> bindings, std::string_view map);

// Index of the item with this caption in a check list, or -1.
int FindItem(const TCheckListBox& list, std::string_view caption);
bool IsChecked(const TCheckListBox& list, int index);

// Two upper-case hex digits.
std::string HexByte(std::uint8_t value);

// A broken frame contract: stops a debug build with the unit's name, raises
// EFuseFrameError otherwise, so no fuse is ever written from it.
[[noreturn]] void ContractFault(std::string_view unit, std::string_view what);

} // namespace fusebits
} // namespace zel
