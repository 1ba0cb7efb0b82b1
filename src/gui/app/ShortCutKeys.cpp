#include "gui/app/ShortCutKeys.h"

#include <QString>

#include <optional>

namespace zel::gui {

namespace {

// The modifier a portable name stands for, written as the parser writes it back.
std::optional<Qt::KeyboardModifier> Modifier(std::string_view name) {
    if (name == "Ctrl")
        return Qt::ControlModifier;
    if (name == "Shift")
        return Qt::ShiftModifier;
    if (name == "Alt")
        return Qt::AltModifier;
    if (name == "Meta")
        return Qt::MetaModifier;
    return std::nullopt;
}

// An upper-case letter, a digit or F1 to F35.
std::optional<Qt::Key> Key(std::string_view name) {
    if (name.size() == 1 &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9')))
        return static_cast<Qt::Key>(name[0]);
    if (name.size() < 2 || name.size() > 3 || name[0] != 'F' || name[1] < '1' || name[1] > '9')
        return std::nullopt;
    int number = name[1] - '0';
    if (name.size() == 3) {
        if (name[2] < '0' || name[2] > '9')
            return std::nullopt;
        number = number * 10 + (name[2] - '0');
    }
    if (number > 35)
        return std::nullopt;
    return static_cast<Qt::Key>(Qt::Key_F1 + number - 1);
}

std::optional<QKeyCombination> Combination(std::string_view text) {
    Qt::KeyboardModifiers modifiers;
    for (;;) {
        const auto plus = text.find('+');
        if (plus == std::string_view::npos)
            break;
        const auto modifier = Modifier(text.substr(0, plus));
        // A modifier named twice is the parser's to judge.
        if (!modifier || modifiers.testFlag(*modifier))
            return std::nullopt;
        modifiers |= *modifier;
        text.remove_prefix(plus + 1);
    }
    const auto key = Key(text);
    if (!key)
        return std::nullopt;
    return QKeyCombination(modifiers, *key);
}

} // namespace

QKeySequence ShortCutKeys(std::string_view text) {
    if (const auto combination = Combination(text))
        return QKeySequence(*combination);
    return QKeySequence(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                        QKeySequence::PortableText);
}

} // namespace zel::gui
