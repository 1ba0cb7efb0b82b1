#pragma once
// State of the controls that forms are made of. A form's view-model holds these structs and
// runs its handlers on them; a Qt view copies them into widgets and forwards user input back
// (a click, a selection, a key) by calling the handler stored here. The handlers run only on
// user input, never when a view copies state. After every input it forwards, a view copies
// the whole state again, since a handler may change any control of its form.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

struct TAction;

struct TColor {
    std::uint8_t R = 0, G = 0, B = 0;
    friend bool operator==(const TColor&, const TColor&) = default;
};

inline constexpr TColor clBlack{0, 0, 0};
inline constexpr TColor clWhite{255, 255, 255};

struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

enum class TCursor { crDefault, crHourGlass };

// Keyboard shortcuts are written as "Ctrl+Alt+F6", "Ctrl+O", "F5" (Qt's portable key-sequence
// text reads them as they are); empty for none.
using TShortCut = std::string;

// What every visible control has.
struct TControl {
    bool Enabled = true;
    bool Visible = true;
    std::string Hint;
};

struct TLabel : TControl {
    std::string Caption;
};

struct TButton : TControl {
    std::string Caption;
    bool Default = false; // pressed by Enter
    bool Cancel = false;  // pressed by Escape
    std::function<void()> OnClick;
    // The action a tool bar button runs: the button is enabled only while the action is.
    const TAction* Action = nullptr;

    bool IsEnabled() const;
};

struct TMemo : TControl {
    std::vector<std::string> Lines;
    bool ReadOnly = false;
    std::string Text() const; // lines joined with CR LF, as the clipboard gets them
};

struct TCheckBox : TControl {
    std::string Caption;
    bool Checked = false;
    std::function<void()> OnClick;
};

enum class TComboBoxStyle { csDropDown, csDropDownList };

struct TComboBox : TControl {
    std::vector<std::string> Items;
    int ItemIndex = -1;
    TComboBoxStyle Style = TComboBoxStyle::csDropDownList;
    bool Sorted = false;
    // With Sorted: numbers in the items count by their value (LessNatural), not by letter.
    bool NaturalOrder = false;
    std::string EditText; // the typed text of a csDropDown box
    std::function<void()> OnChange;

    // The selected item's text (a csDropDown box: the typed text when nothing is selected).
    std::string Text() const;
    int IndexOf(std::string_view item) const; // exact match, -1 when absent
    // Replaces the items (sorted when Sorted is set) and clears the selection.
    void SetItems(std::vector<std::string> items);
    // Selects the item equal to `item`; -1 when absent. Returns the new index.
    int SelectText(std::string_view item);
};

struct TListBox : TControl {
    std::vector<std::string> Items;
    int ItemIndex = -1;
    std::function<void()> OnClick;
};

struct TCheckListBox : TControl {
    std::vector<std::string> Items;
    std::vector<bool> Checked;     // one per item
    std::vector<bool> ItemEnabled; // one per item; empty means every item enabled
    int ItemIndex = -1;
    std::function<void(int index)> OnClickCheck;

    void Add(std::string item, bool checked = false);
    void Clear();
    bool IsItemEnabled(int index) const;
};

struct TRadioGroup : TControl {
    std::string Caption;
    std::vector<std::string> Items;
    int ItemIndex = -1;
    int Columns = 1;
    std::function<void()> OnClick;
};

struct TProgressBar : TControl {
    int Position = 0;
    int Min = 0;
    int Maximum = 100;
    bool ShowPercent = true;
    std::string Caption; // shown in the bar; percent when empty and ShowPercent
};

struct TTabSheet : TControl {
    std::string Name;
    std::string Caption;
    bool TabVisible = true;
    std::function<void()> OnShow; // the page became the active page
};

struct TPageControl : TControl {
    std::vector<TTabSheet> Pages;
    int ActivePageIndex = -1;

    int IndexOfName(std::string_view name) const; // -1 when absent
    TTabSheet* Find(std::string_view name);
    const TTabSheet* ActivePage() const;
};

// An action of an action list: the command behind menu entries, buttons and shortcuts.
// OnUpdate is the action's update rule: it sets Enabled (and Checked, Caption ...) and runs
// whenever the list is updated. An action without OnExecute stays disabled: its command is
// not there.
struct TAction {
    std::string Name;
    std::string Caption;
    std::string Hint;
    TShortCut ShortCut;
    std::string Category;
    bool Enabled = false;
    bool Checked = false;
    bool Visible = true;
    std::function<void()> OnExecute;
    std::function<void(TAction&)> OnUpdate;

    // Runs the update rule (or disables the action when it has no command).
    void Update();
};

class TActionList {
public:
    // Adds an action; its name must be new. The reference stays valid for the list's life.
    TAction& Add(std::string name, std::string caption, std::string hint = {},
                 TShortCut shortCut = {});
    TAction* Find(std::string_view name);
    const TAction* Find(std::string_view name) const;
    // Find that throws std::out_of_range for an unknown name (a programming error).
    TAction& operator[](std::string_view name);
    void UpdateAll();
    std::size_t Count() const { return actions_.size(); }
    TAction& At(std::size_t i) { return *actions_[i]; }
    const TAction& At(std::size_t i) const { return *actions_[i]; }

private:
    std::vector<std::unique_ptr<TAction>> actions_;
};

// A menu entry. Bound to an action it shows the action's caption (unless it has its own),
// shortcut, enabled, checked and visible state, and runs the action; otherwise it has its own
// state and OnClick. An entry with Items is a sub-menu.
struct TMenuItem {
    std::string Name;
    std::string Caption; // own caption; for an action-bound entry, overrides the action's
    TShortCut ShortCut;
    TAction* Action = nullptr;
    bool Enabled = true;
    bool Visible = true;
    bool Checked = false;
    bool CheckItem = false; // shows a check mark
    bool Separator = false;
    std::function<void()> OnClick;
    std::function<void(TMenuItem&)> OnUpdate;
    std::vector<TMenuItem> Items;

    static TMenuItem Line(); // a separator

    std::string DisplayCaption() const;
    TShortCut DisplayShortCut() const;
    bool IsEnabled() const;
    bool IsVisible() const;
    bool IsChecked() const;
    bool IsCheckable() const;
    // Runs the action or OnClick; false when the entry is disabled or has neither.
    bool Click();
    // Update of an entry without an action: OnUpdate, or disabled when it has no OnClick and
    // no sub-menu. Recurses into Items; a sub-menu among Items (without OnUpdate) is then
    // enabled exactly when one of its visible entries is.
    void Update();

    TMenuItem* Find(std::string_view name); // this entry or one below it, by Name
};

struct TMenu {
    std::vector<TMenuItem> Items;
    TMenuItem* Find(std::string_view name);
    // The entry reached by captions, "&File" then "&Load" ...; accelerators count.
    TMenuItem* FindPath(std::initializer_list<std::string_view> captions);
    void Update();
};

// Strips accelerator marks: "&Flash..." gives "Flash...", "&&" gives "&".
std::string StripAccelerator(std::string_view caption);

} // namespace zel
