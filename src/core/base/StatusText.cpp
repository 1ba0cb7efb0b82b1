#include "base/StatusText.h"

namespace zel {

namespace {

void AppendEscaped(std::string& out, char c) {
    switch (c) {
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\t':
        out += "\\t";
        return;
    default:
        break;
    }
    constexpr char digits[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(c);
    out += "\\x";
    out += digits[byte >> 4];
    out += digits[byte & 0x0F];
}

bool IsControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

} // namespace

std::string EscapeControls(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        if (IsControl(c))
            AppendEscaped(out, c);
        else
            out += c;
    }
    return out;
}

std::string StatusName(std::string_view name) {
    std::string out = EscapeControls(name);
    for (char& c : out)
        if (c == '!')
            c = StatusNameBang;
    return out;
}

std::string ShownStatusText(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == StatusNameBang)
            c = '!';
    return out;
}

} // namespace zel
