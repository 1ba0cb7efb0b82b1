#pragma once
// Glyphs for the viewer's character column. The byte value is the character code with nothing
// substituted, so every one of the 256 values needs a visible sign of its own: these are the
// signs of the PC's original character set (code page 437), control codes included.

#include <QChar>
#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>

namespace zel::gui {

QChar OemChar(std::uint8_t code);
QString OemString(std::string_view bytes);
// The code a typed character stands for; nothing when the character set has no such sign.
std::optional<std::uint8_t> OemCode(QChar c);

} // namespace zel::gui
