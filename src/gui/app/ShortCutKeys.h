#pragma once
// The key sequence of a shortcut as the window model writes it ("Ctrl+Alt+F6", "F5").

#include <QKeySequence>

#include <string_view>

namespace zel::gui {

// Equal to QKeySequence(text, QKeySequence::PortableText). The usual forms (modifiers, then a
// letter, a digit or a function key) are made from their key values without the text parser,
// which costs more than the rest of a menu entry; every other text goes to the parser.
QKeySequence ShortCutKeys(std::string_view text);

} // namespace zel::gui
