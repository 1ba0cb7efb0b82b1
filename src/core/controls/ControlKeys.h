#pragma once
// Keys the controls react to, independent of the window system; the Qt views translate their
// key events into these.

namespace zel {

enum class TControlKey {
    Other, // any key the controls do not name
    Backspace,
    Tab,
    Enter,
    Escape,
    PageUp,
    PageDown,
    End,
    Home,
    Left,
    Up,
    Right,
    Down,
    Insert,
    Delete,
    Control,
    SwitchColumn, // the hex viewer's hex/character column (Tab moves the focus instead)
};

} // namespace zel
