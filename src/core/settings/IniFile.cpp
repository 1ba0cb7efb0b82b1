/*
 * Parses an INI file into sections of lines, answers lookups and takes edits in memory, and turns
 * the result back into text. A line is either an ident with its value or, when Ident is empty, raw
 * text kept as it was, which lookups have to skip. Names are matched through FindNamed and
 * SameText, so the case of ASCII letters does not count. Edits reach the disk only through
 * UpdateFile, which writes what Text builds.
 */
#include "settings/IniFile.h"

#include "base/TextCase.h"
#include "settings/SettingValue.h"
#include "settings/WholeFile.h"

#include <algorithm>
#include <initializer_list>
#include <unordered_set>

namespace zel {

namespace {

// A name or value cannot hold a line break in this form: what follows it would become lines
// of their own (a path with a newline could plant a section). Only the first line is kept.
std::string_view firstLine(std::string_view s) {
    return s.substr(0, s.find_first_of("\r\n"));
}

} // namespace

TIniFile::TIniFile(std::string FileName) : fileName_(std::move(FileName)) {
    if (auto text = ReadWholeFile(fileName_)) {
        existed_ = true;
        parse(*text);
    }
}

void TIniFile::parse(std::string_view text) {
    // A UTF-8 byte order mark would sit in front of a bracket on the first line and hide that
    // header.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    // The first LF decides the style: "a\r\nb\n" keeps CR LF, "a\nb" switches to LF. Text without
    // an LF keeps the CR LF default.
    auto lf = text.find('\n');
    if (lf != std::string_view::npos && !(lf > 0 && text[lf - 1] == '\r'))
        eol_ = "\n";

    TSection* current = nullptr;
    bool skipping = false; // under a header that lacks its closing bracket
    while (!text.empty()) {
        // CR LF, LF and a lone CR all end a line.
        auto cut = text.find_first_of("\r\n");
        // Taken before cut moves on to the LF of a CR LF pair. For "a\r\nb" the line is "a", cut
        // goes from 1 to 2 and "b" remains. Without a line end cut becomes the size, and min stops
        // the removal there.
        std::string_view line = text.substr(0, cut);
        if (cut == std::string_view::npos)
            cut = text.size();
        else if (text[cut] == '\r' && cut + 1 < text.size() && text[cut + 1] == '\n')
            ++cut;
        text.remove_prefix(std::min(cut + 1, text.size()));

        std::string_view trimmed = TrimBlanks(line);
        if (trimmed.starts_with('[')) {
            auto close = trimmed.find(']');
            if (close == std::string_view::npos) {
                skipping = true;
                current = nullptr;
                continue;
            }
            skipping = false;
            // For "[AB] x" close is 3, so the name is the two characters after the bracket; the
            // rest of the line is not kept.
            std::string_view name = TrimBlanks(trimmed.substr(1, close - 1));
            // A header that comes again continues the earlier section, so its lines are merged
            // there.
            current = find(name);
            if (!current) {
                sections_.push_back(TSection{std::string(name), {}});
                // push_back may move the sections, so the pointer is taken anew.
                current = &sections_.back();
            }
            continue;
        }
        if (skipping)
            continue;
        // Ident lines above the first header go to the preamble too, where reads do not look.
        if (!current) {
            preamble_.emplace_back(line);
            continue;
        }
        // The first equals sign splits: "a=b=c" gives a with the value "b=c". A line such as "=x"
        // has no ident and is kept raw, like a comment.
        auto eq = trimmed.find('=');
        std::string_view ident =
            eq == std::string_view::npos ? std::string_view{} : TrimBlanks(trimmed.substr(0, eq));
        if (trimmed.starts_with(';') || ident.empty()) {
            current->Lines.push_back(TLine{{}, {}, std::string(line)});
            continue;
        }
        current->Lines.push_back(
            TLine{std::string(ident), std::string(TrimBlanks(trimmed.substr(eq + 1))), {}});
    }
}

const TIniFile::TSection* TIniFile::find(std::string_view Section) const {
    return FindNamed(sections_, Section);
}

// The pointer is good only until sections_ grows or shrinks.
TIniFile::TSection* TIniFile::find(std::string_view Section) {
    return FindNamed(sections_, Section);
}

std::vector<std::string> TIniFile::ReadSections() const {
    std::vector<std::string> names;
    for (const auto& s : sections_)
        names.push_back(s.Name);
    return names;
}

std::vector<std::string> TIniFile::ReadSection(std::string_view Section) const {
    std::vector<std::string> idents;
    if (const TSection* s = find(Section))
        for (const auto& l : s->Lines)
            if (!l.Ident.empty())
                idents.push_back(l.Ident);
    return idents;
}

bool TIniFile::SectionExists(std::string_view Section) const {
    return find(Section) != nullptr;
}

// Without the check for an empty l.Ident, an empty Ident argument would match raw lines.
bool TIniFile::ValueExists(std::string_view Section, std::string_view Ident) const {
    if (const TSection* s = find(Section))
        for (const auto& l : s->Lines)
            if (!l.Ident.empty() && SameText(l.Ident, Ident))
                return true;
    return false;
}

std::string TIniFile::ReadString(std::string_view Section, std::string_view Ident,
                                 std::string_view Default) const {
    if (const TSection* s = find(Section))
        for (const auto& l : s->Lines)
            if (!l.Ident.empty() && SameText(l.Ident, Ident))
                return l.Value;
    return std::string(Default);
}

std::int64_t TIniFile::ReadInteger(std::string_view Section, std::string_view Ident,
                                   std::int64_t Default) const {
    if (!ValueExists(Section, Ident))
        return Default;
    return StrToIntDef(ReadString(Section, Ident, ""), Default);
}

bool TIniFile::ReadBool(std::string_view Section, std::string_view Ident, bool Default) const {
    if (!ValueExists(Section, Ident))
        return Default;
    try {
        return StrToBool(ReadString(Section, Ident, ""));
    } catch (const EConvertError&) {
        return Default;
    }
}

void TIniFile::WriteString(std::string_view Section, std::string_view Ident,
                           std::string_view Value) {
    // Names are cut and trimmed the way parse reads them, so the lookup compares like with like. A
    // value "a\n[B]" is stored as "a".
    Section = TrimBlanks(firstLine(Section));
    Ident = TrimBlanks(firstLine(Ident));
    Value = firstLine(Value);
    TSection* s = find(Section);
    if (s)
        for (auto& l : s->Lines)
            if (!l.Ident.empty() && SameText(l.Ident, Ident)) {
                // Only the first match changes, the line that reads see; repeats below it stay.
                l.Value = std::string(Value);
                return;
            }
    AppendString(Section, Ident, Value);
}

void TIniFile::AppendString(std::string_view Section, std::string_view Ident,
                            std::string_view Value) {
    Section = TrimBlanks(firstLine(Section));
    Ident = TrimBlanks(firstLine(Ident));
    Value = firstLine(Value);
    TSection* s = find(Section);
    if (!s) {
        sections_.push_back(TSection{std::string(Section), {}});
        s = &sections_.back();
    }
    // After the last ident line, so comments and blank lines at the end stay at the end.
    auto last = std::find_if(s->Lines.rbegin(), s->Lines.rend(),
                             [](const TLine& l) { return !l.Ident.empty(); });
    // base() is the place just after the line found: with Port, Host and a comment it is index 2,
    // before the comment. Without ident lines it is the start, ahead of the raw lines.
    s->Lines.insert(last.base(), TLine{std::string(Ident), std::string(Value), {}});
}

std::vector<TIniFile::TRepeatedIdent> TIniFile::RepeatedIdents() const {
    std::vector<TRepeatedIdent> repeats;
    for (const auto& s : sections_) {
        // One set for each section: Port, PORT and port in one section report the last two, while
        // the same ident in another section is no repeat.
        std::unordered_set<std::string> seen;
        for (const auto& l : s.Lines) {
            if (l.Ident.empty())
                continue;
            std::string key = l.Ident;
            for (char& c : key)
                c = UpCaseAscii(c);
            if (!seen.insert(std::move(key)).second)
                repeats.push_back({s.Name, l.Ident, l.Value});
        }
    }
    return repeats;
}

void TIniFile::WriteInteger(std::string_view Section, std::string_view Ident, std::int64_t Value) {
    WriteString(Section, Ident, std::to_string(Value));
}

void TIniFile::WriteBool(std::string_view Section, std::string_view Ident, bool Value) {
    WriteString(Section, Ident, BoolToStr(Value));
}

// Comments and other raw lines of the section go too; the preamble stays.
void TIniFile::EraseSection(std::string_view Section) {
    std::erase_if(sections_, [&](const TSection& s) { return SameText(s.Name, Section); });
}

std::string TIniFile::Text() const {
    std::string out;
    auto line = [&](std::initializer_list<std::string_view> parts) {
        for (auto p : parts)
            out.append(p);
        // The last line gets an ending as well, even if the file had none.
        out.append(eol_);
    };
    for (const auto& p : preamble_)
        line({p});
    for (const auto& s : sections_) {
        line({"[", s.Name, "]"});
        for (const auto& l : s.Lines)
            if (l.Ident.empty())
                line({l.Raw});
            else
                line({l.Ident, "=", l.Value});
    }
    return out;
}

void TIniFile::UpdateFile(TFileStore& store) const {
    WriteWholeFile(store, fileName_, Text());
}

} // namespace zel
