#include "settings/RegistryExport.h"

#include "base/TextCase.h"

#include <cstdint>
#include <optional>

namespace zel {

namespace {

void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// UTF-16LE bytes to UTF-8; a lone surrogate becomes U+FFFD.
std::string utf16leToUtf8(std::string_view bytes) {
    std::string out;
    auto unit = [&](std::size_t i) {
        return std::uint32_t(std::uint8_t(bytes[i])) |
               (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8);
    };
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        std::uint32_t u = unit(i);
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
            std::uint32_t lo = unit(i + 2);
            if (lo >= 0xDC00 && lo < 0xE000) {
                appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                i += 2;
                continue;
            }
        }
        appendUtf8(out, (u >= 0xD800 && u < 0xE000) ? 0xFFFD : u);
    }
    return out;
}

// UTF-8 to code points; a byte that starts no valid sequence stands for itself (Latin-1).
std::vector<std::uint32_t> codePoints(std::string_view s) {
    std::vector<std::uint32_t> cps;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = std::uint8_t(s[i]);
        int n = b >= 0xF5 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 ? 1 : 0;
        if (b < 0x80 || n == 0 || i + n >= s.size()) {
            cps.push_back(b);
            ++i;
            continue;
        }
        std::uint32_t cp = b & (0x3F >> n);
        bool ok = true;
        for (int k = 1; k <= n; ++k) {
            const auto c = std::uint8_t(s[i + k]);
            if ((c & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok) {
            cps.push_back(b);
            ++i;
            continue;
        }
        cps.push_back(cp);
        i += n + 1;
    }
    return cps;
}

std::string hexUtf16le(std::string_view text) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    auto put = [&](std::uint32_t u) {
        for (std::uint32_t byte : {u & 0xFF, u >> 8}) {
            if (!out.empty())
                out += ',';
            out += digits[byte >> 4];
            out += digits[byte & 0xF];
        }
    };
    for (std::uint32_t cp : codePoints(text)) {
        if (cp >= 0x10000) {
            put(0xD800 + ((cp - 0x10000) >> 10));
            put(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            put(cp);
        }
    }
    put(0);
    return out;
}

std::optional<std::string> hexBytes(std::string_view list) {
    std::string bytes;
    int nibbles = 0;
    unsigned acc = 0;
    for (char c : list) {
        int v = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        if (v >= 0) {
            if (++nibbles > 2)
                return std::nullopt;
            acc = acc * 16 + unsigned(v);
        } else if (c == ',') {
            if (nibbles == 0)
                return std::nullopt;
            bytes += char(acc);
            nibbles = 0;
            acc = 0;
        } else if (c != ' ' && c != '\t' && c != '\\') {
            return std::nullopt;
        }
    }
    if (nibbles)
        bytes += char(acc);
    return bytes;
}

std::string quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + '"';
}

bool needsHex(std::string_view s) {
    for (char c : s)
        if (std::uint8_t(c) < 0x20)
            return true;
    return false;
}

// Reads a quoted string at the start of `s`; on success `s` is left after the closing quote.
std::optional<std::string> unquote(std::string_view& s) {
    if (!s.starts_with('"'))
        return std::nullopt;
    std::string out;
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            out += s[++i];
        } else if (s[i] == '"') {
            s.remove_prefix(i + 1);
            return out;
        } else {
            out += s[i];
        }
    }
    return std::nullopt;
}

std::string fullHive(std::string_view path) {
    static const std::pair<std::string_view, std::string_view> aliases[] = {
        {"HKCU", "HKEY_CURRENT_USER"},
        {"HKLM", "HKEY_LOCAL_MACHINE"},
        {"HKCR", "HKEY_CLASSES_ROOT"},
        {"HKU", "HKEY_USERS"},
        {"HKCC", "HKEY_CURRENT_CONFIG"}};
    auto cut = path.find('\\');
    auto hive = path.substr(0, cut);
    for (auto [alias, name] : aliases)
        if (SameText(hive, alias))
            return std::string(name) +
                   std::string(cut == std::string_view::npos ? "" : path.substr(cut));
    return std::string(path);
}

// Only keys with something of their own, and empty leaves, get a header: an empty key
// above others is implied by theirs, and writing every step of a deep path would make the
// file grow with the square of its depth.
void writeKey(std::string& out, const TMemoryRegistry::TKey& key, std::string& path, int depth) {
    using TItemKind = TMemoryRegistry::TItemKind;
    if (!key.Items().empty() || !key.Trailer.empty() || (depth > 1 && key.SubKeys().empty())) {
        out += '[';
        out += path;
        out += "]\n";
        for (const auto& v : key.Items()) {
            if (v.Kind == TItemKind::Line) {
                out += v.Data;
                out += '\n';
                continue;
            }
            out += v.Name.empty() ? std::string("@") : quote(v.Name);
            out += '=';
            if (v.Kind == TItemKind::Typed)
                out += v.Data;
            else if (needsHex(v.Data))
                out += "hex(1):" + hexUtf16le(v.Data);
            else
                out += quote(v.Data);
            out += '\n';
        }
        for (const auto& line : key.Trailer) {
            out += line;
            out += '\n';
        }
        out += '\n';
    }
    for (const auto& sub : key.SubKeys()) {
        const std::size_t length = path.size();
        path += '\\';
        path += sub.Name;
        writeKey(out, sub, path, depth + 1);
        path.resize(length);
    }
}

// The next line of `text`: CR LF, LF and a lone CR all end one.
std::string_view takeLine(std::string_view& text) {
    const auto cut = text.find_first_of("\r\n");
    const std::string_view line = text.substr(0, cut);
    if (cut == std::string_view::npos) {
        text = {};
        return line;
    }
    std::size_t next = cut + 1;
    if (text[cut] == '\r' && next < text.size() && text[next] == '\n')
        ++next;
    text.remove_prefix(next);
    return line;
}

bool isHeaderLine(std::string_view line) {
    return line == RegistryExportHeader || line == "REGEDIT4";
}

} // namespace

void ReadRegistryExport(std::string_view Text, TMemoryRegistry& into) {
    using TItemKind = TMemoryRegistry::TItemKind;
    std::string decoded;
    if (Text.starts_with("\xFF\xFE")) {
        decoded = utf16leToUtf8(Text.substr(2));
        Text = decoded;
    } else if (Text.starts_with("\xEF\xBB\xBF")) {
        Text.remove_prefix(3);
    }

    TMemoryRegistry::TKey* key = nullptr; // the key values go to; none under a bad header
    // Where lines go that no key can hold: the preamble before the first key, then the
    // trailer of the last good key; none under a key deletion, whose lines are dropped.
    std::vector<std::string>* kept = &into.Preamble;
    while (!Text.empty()) {
        const std::string_view raw = takeLine(Text);
        const std::string_view line = TrimBlanks(raw);
        if (line.empty())
            continue;
        if (line.starts_with('[')) {
            const std::string_view name =
                line.ends_with(']') ? line.substr(1, line.size() - 2) : std::string_view{};
            if (name.starts_with('-')) {
                into.DeleteFullKey(fullHive(name.substr(1)));
                key = nullptr;
                kept = nullptr;
                continue;
            }
            const std::size_t depth = TMemoryRegistry::SplitPath(name).size();
            if (depth > 0 && depth <= MaxKeyDepth) {
                key = &into.CreateFullKey(fullHive(name));
                kept = &key->Trailer;
                continue;
            }
            // A header without its closing bracket, or one naming no key the registry could
            // hold: it and the lines under it stay as they are, after the last key.
            key = nullptr;
        }
        if (!key) {
            if (kept && !(kept == &into.Preamble && isHeaderLine(line)))
                kept->emplace_back(raw);
            continue;
        }

        // A hex value may continue over lines ending in a backslash.
        std::string joined(line);
        std::string verbatim(raw);
        std::vector<std::string_view> continued;
        while (joined.ends_with('\\') && joined.find("=hex") != std::string::npos &&
               !Text.empty()) {
            std::string_view ahead = Text;
            if (TrimBlanks(takeLine(ahead)).starts_with('['))
                break; // a broken value does not swallow the next key
            joined.pop_back();
            continued.push_back(takeLine(Text));
            joined += TrimBlanks(continued.back());
            verbatim += '\n';
            verbatim += continued.back();
        }
        auto keepLine = [&] { key->SetValue({{}, std::move(verbatim), TItemKind::Line}); };

        std::string_view rest = joined;
        std::string name;
        if (rest.starts_with('@')) {
            rest.remove_prefix(1);
        } else if (auto n = unquote(rest)) {
            name = std::move(*n);
        } else {
            keepLine();
            continue;
        }
        rest = TrimBlanks(rest);
        if (!rest.starts_with('=')) {
            keepLine();
            continue;
        }
        rest = TrimBlanks(rest.substr(1));
        if (rest == "-") {
            key->EraseValue(name);
        } else if (rest.starts_with('"')) {
            if (auto data = unquote(rest); data && TrimBlanks(rest).empty())
                key->SetValue({std::move(name), std::move(*data), TItemKind::Text});
            else
                keepLine(); // trailing text after the closing quote, or no closing quote
        } else if (rest.starts_with("hex(1):")) {
            if (auto bytes = hexBytes(rest.substr(7))) {
                std::string text = utf16leToUtf8(*bytes);
                while (!text.empty() && text.back() == '\0')
                    text.pop_back();
                key->SetValue({std::move(name), std::move(text), TItemKind::Text});
            } else {
                keepLine();
            }
        } else if ((rest.starts_with("dword:") || rest.starts_with("hex")) &&
                   std::size_t(rest.data() - joined.data()) < line.size()) {
            // Kept as written, continuation lines and all.
            std::string data(line.substr(std::size_t(rest.data() - joined.data())));
            for (std::string_view more : continued) {
                data += '\n';
                data += more;
            }
            key->SetValue({std::move(name), std::move(data), TItemKind::Typed});
        } else {
            keepLine();
        }
    }
}

std::string WriteRegistryExport(const TMemoryRegistry& registry) {
    std::string out(RegistryExportHeader);
    out += "\n\n";
    for (const auto& line : registry.Preamble) {
        out += line;
        out += '\n';
    }
    if (!registry.Preamble.empty())
        out += '\n';
    std::string path;
    for (const auto& hive : registry.Root().SubKeys()) {
        path = hive.Name;
        writeKey(out, hive, path, 1);
    }
    return out;
}

} // namespace zel
