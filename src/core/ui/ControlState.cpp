#include "ui/ControlState.h"

#include "base/TextCase.h"

#include <algorithm>
#include <stdexcept>

namespace zel {

std::string TMemo::Text() const {
    std::string text;
    for (std::size_t i = 0; i < Lines.size(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += Lines[i];
    }
    return text;
}

std::string TComboBox::Text() const {
    if (ItemIndex >= 0 && ItemIndex < static_cast<int>(Items.size()))
        return Items[static_cast<std::size_t>(ItemIndex)];
    return Style == TComboBoxStyle::csDropDown ? EditText : std::string{};
}

int TComboBox::IndexOf(std::string_view item) const {
    auto it = std::find(Items.begin(), Items.end(), item);
    return it == Items.end() ? -1 : static_cast<int>(it - Items.begin());
}

void TComboBox::SetItems(std::vector<std::string> items) {
    Items = std::move(items);
    // A list that comes in order (the catalogue's names do) is checked, not sorted again.
    const auto sort = [this](auto less) {
        if (!std::is_sorted(Items.begin(), Items.end(), less))
            std::stable_sort(Items.begin(), Items.end(), less);
    };
    if (Sorted && NaturalOrder)
        sort([](const std::string& a, const std::string& b) { return LessNatural(a, b); });
    else if (Sorted)
        // Ignoring letter case, as the catalogue lists its names ("ATmega164p" before
        // "ATmega164PA").
        sort([](const std::string& a, const std::string& b) { return LessText(a, b); });
    ItemIndex = -1;
}

int TComboBox::SelectText(std::string_view item) {
    ItemIndex = IndexOf(item);
    return ItemIndex;
}

void TCheckListBox::Add(std::string item, bool checked) {
    Items.push_back(std::move(item));
    Checked.push_back(checked);
    if (!ItemEnabled.empty())
        ItemEnabled.push_back(true);
}

void TCheckListBox::Clear() {
    Items.clear();
    Checked.clear();
    ItemEnabled.clear();
    ItemIndex = -1;
}

bool TCheckListBox::IsItemEnabled(int index) const {
    if (index < 0 || index >= static_cast<int>(Items.size()))
        return false;
    return ItemEnabled.empty() || ItemEnabled[static_cast<std::size_t>(index)];
}

int TPageControl::IndexOfName(std::string_view name) const {
    for (std::size_t i = 0; i < Pages.size(); ++i)
        if (Pages[i].Name == name)
            return static_cast<int>(i);
    return -1;
}

TTabSheet* TPageControl::Find(std::string_view name) {
    int i = IndexOfName(name);
    return i < 0 ? nullptr : &Pages[static_cast<std::size_t>(i)];
}

const TTabSheet* TPageControl::ActivePage() const {
    if (ActivePageIndex < 0 || ActivePageIndex >= static_cast<int>(Pages.size()))
        return nullptr;
    return &Pages[static_cast<std::size_t>(ActivePageIndex)];
}

void TAction::Update() {
    if (!OnExecute)
        Enabled = false;
    else if (OnUpdate)
        OnUpdate(*this);
}

TAction& TActionList::Add(std::string name, std::string caption, std::string hint,
                          TShortCut shortCut) {
    if (Find(name))
        throw std::logic_error("duplicate action " + name);
    auto action = std::make_unique<TAction>();
    action->Name = std::move(name);
    action->Caption = std::move(caption);
    action->Hint = std::move(hint);
    action->ShortCut = std::move(shortCut);
    actions_.push_back(std::move(action));
    return *actions_.back();
}

TAction* TActionList::Find(std::string_view name) {
    for (auto& a : actions_)
        if (a->Name == name)
            return a.get();
    return nullptr;
}

const TAction* TActionList::Find(std::string_view name) const {
    for (const auto& a : actions_)
        if (a->Name == name)
            return a.get();
    return nullptr;
}

TAction& TActionList::operator[](std::string_view name) {
    if (TAction* a = Find(name))
        return *a;
    throw std::out_of_range("no action " + std::string(name));
}

void TActionList::UpdateAll() {
    for (auto& a : actions_)
        a->Update();
}

TMenuItem TMenuItem::Line() {
    TMenuItem item;
    item.Caption = "-";
    item.Separator = true;
    return item;
}

std::string TMenuItem::DisplayCaption() const {
    if (!Caption.empty() || !Action)
        return Caption;
    return Action->Caption;
}

TShortCut TMenuItem::DisplayShortCut() const {
    if (!ShortCut.empty() || !Action)
        return ShortCut;
    return Action->ShortCut;
}

bool TButton::IsEnabled() const {
    return Enabled && (!Action || Action->Enabled);
}

bool TMenuItem::IsEnabled() const {
    return Action ? Action->Enabled && Enabled : Enabled;
}
bool TMenuItem::IsVisible() const {
    return Action ? Action->Visible && Visible : Visible;
}
bool TMenuItem::IsChecked() const {
    return Action ? Action->Checked : Checked;
}
bool TMenuItem::IsCheckable() const {
    return CheckItem || IsChecked();
}

bool TMenuItem::Click() {
    if (Separator || !IsEnabled())
        return false;
    if (Action) {
        if (!Action->OnExecute)
            return false;
        Action->OnExecute();
        return true;
    }
    if (!OnClick)
        return false;
    OnClick();
    return true;
}

void TMenuItem::Update() {
    if (!Action && !Separator) {
        if (OnUpdate)
            OnUpdate(*this);
        else if (!OnClick && Items.empty())
            Enabled = false;
    }
    for (auto& item : Items)
        item.Update();
    // A sub-menu inside a menu is enabled only while one of its entries is: opening it to
    // find nothing that works is a dead end. (A menu bar's own menus always open.)
    for (auto& item : Items) {
        if (item.Items.empty() || item.Action || item.OnUpdate)
            continue;
        item.Enabled = std::any_of(item.Items.begin(), item.Items.end(), [](const TMenuItem& sub) {
            return !sub.Separator && sub.IsVisible() && sub.IsEnabled();
        });
    }
}

TMenuItem* TMenuItem::Find(std::string_view name) {
    if (!Name.empty() && Name == name)
        return this;
    for (auto& item : Items)
        if (TMenuItem* found = item.Find(name))
            return found;
    return nullptr;
}

TMenuItem* TMenu::Find(std::string_view name) {
    for (auto& item : Items)
        if (TMenuItem* found = item.Find(name))
            return found;
    return nullptr;
}

TMenuItem* TMenu::FindPath(std::initializer_list<std::string_view> captions) {
    std::vector<TMenuItem>* level = &Items;
    TMenuItem* found = nullptr;
    for (std::string_view caption : captions) {
        found = nullptr;
        for (auto& item : *level)
            if (item.DisplayCaption() == caption) {
                found = &item;
                break;
            }
        if (!found)
            return nullptr;
        level = &found->Items;
    }
    return found;
}

void TMenu::Update() {
    for (auto& item : Items)
        item.Update();
}

std::string StripAccelerator(std::string_view caption) {
    std::string out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out;
}

} // namespace zel
