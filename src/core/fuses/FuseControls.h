#pragma once
// Control states the fuse frames are made of, with short constructors for the frames'
// initial layouts.

#include "ui/ControlState.h"

#include <string>
#include <vector>

namespace zel {

// A captioned group of controls; the shared control states have none.
struct TGroupBox : TControl {
    std::string Caption;
};

namespace fusecontrols {

inline TLabel Label(std::string caption, bool visible = true) {
    TLabel label;
    label.Caption = std::move(caption);
    label.Visible = visible;
    return label;
}

inline TGroupBox GroupBox(std::string caption) {
    TGroupBox box;
    box.Caption = std::move(caption);
    return box;
}

inline TComboBox DropDownList(std::vector<std::string> items = {}, bool visible = true,
                              TComboBoxStyle style = TComboBoxStyle::csDropDownList) {
    TComboBox combo;
    combo.Items = std::move(items);
    combo.Visible = visible;
    combo.Style = style;
    return combo;
}

inline TCheckBox CheckBox(std::string caption, bool checked, bool visible = true) {
    TCheckBox box;
    box.Caption = std::move(caption);
    box.Checked = checked;
    box.Visible = visible;
    return box;
}

inline TRadioGroup RadioGroup(std::string caption, std::vector<std::string> items, int itemIndex,
                              int columns = 1, bool visible = true) {
    TRadioGroup group;
    group.Caption = std::move(caption);
    group.Items = std::move(items);
    group.ItemIndex = itemIndex;
    group.Columns = columns;
    group.Visible = visible;
    return group;
}

inline TCheckListBox CheckList(std::vector<std::string> items = {}, bool enabled = true) {
    TCheckListBox list;
    for (auto& item : items)
        list.Add(std::move(item));
    list.Enabled = enabled;
    return list;
}

} // namespace fusecontrols
} // namespace zel
