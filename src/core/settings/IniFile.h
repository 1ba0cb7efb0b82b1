#pragma once
// An INI file in the system's form: "[SECTION]" lines and "ident=value" lines, nothing
// quoted or escaped. Sections and idents are looked up without regard to letter case and
// keep the case they were first written with. CR LF, LF and CR endings read alike; the file
// keeps its ending style, new files get CR LF. Lines that are not a section header or an
// ident line (comments, junk) are kept with their section, long ones whole; the lines under
// a header that lacks its closing bracket are dropped. An ident a section holds more than
// once reads as its first line; the later ones are kept as they are.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/WholeFile.h"

namespace zel {

class TIniFile {
public:
    // Reads the file; a missing or unreadable file gives an empty INI.
    explicit TIniFile(std::string FileName);

    const std::string& FileName() const { return fileName_; }
    bool FileExisted() const { return existed_; }

    std::vector<std::string> ReadSections() const;
    // Idents of the section in file order (duplicates included).
    std::vector<std::string> ReadSection(std::string_view Section) const;
    bool SectionExists(std::string_view Section) const;
    bool ValueExists(std::string_view Section, std::string_view Ident) const;

    // The value of the first matching ident of the first matching section.
    std::string ReadString(std::string_view Section, std::string_view Ident,
                           std::string_view Default) const;
    std::int64_t ReadInteger(std::string_view Section, std::string_view Ident,
                             std::int64_t Default) const; // Default when not decimal
    bool ReadBool(std::string_view Section, std::string_view Ident, bool Default) const;

    void WriteString(std::string_view Section, std::string_view Ident, std::string_view Value);
    void WriteInteger(std::string_view Section, std::string_view Ident, std::int64_t Value);
    void WriteBool(std::string_view Section, std::string_view Ident, bool Value);
    void EraseSection(std::string_view Section);

    // The lines of idents their section already had above them, in file order: reads never
    // see them, but they are the file's.
    struct TRepeatedIdent {
        std::string Section, Ident, Value;
    };
    std::vector<TRepeatedIdent> RepeatedIdents() const;
    // An ident line after the section's last one, even when the ident is there already.
    void AppendString(std::string_view Section, std::string_view Ident, std::string_view Value);

    // The file's text as it would be written.
    std::string Text() const;
    // Writes the whole file through a temporary file in the same folder and a rename.
    // Throws std::runtime_error naming the file when that fails.
    void UpdateFile(TFileStore& store) const;

private:
    struct TLine {
        std::string Ident; // empty: a line kept as it is (Raw)
        std::string Value;
        std::string Raw;
    };
    struct TSection {
        std::string Name;
        std::vector<TLine> Lines;
    };

    void parse(std::string_view text);
    const TSection* find(std::string_view Section) const;
    TSection* find(std::string_view Section);

    std::string fileName_;
    bool existed_ = false;
    std::string_view eol_ = "\r\n";     // the file's line ending
    std::vector<std::string> preamble_; // lines before the first section
    std::vector<TSection> sections_;
};

} // namespace zel
