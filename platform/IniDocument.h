#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// One profile file in memory, line by line, so that a write changes only the
// lines it means to and keeps every other byte (comments, foreign keys, odd
// lines, a leading byte order mark, the file's own line ends) as it was.
//
// Names and values are byte strings: a name written in an 8-bit code page is
// found, listed and written back with exactly its bytes.
//
// How lines are read: a line ends at CR LF, at LF or at a lone CR (files of
// old Macintosh editors), so every line end a Windows, Unix or Mac editor
// leaves is one; a UTF-8 byte order mark before the first line is not part
// of it. Blanks and tabs at the start are skipped; "[" begins a section header
// whose name runs to the first "]" (or to the end of the line when there is
// none); ";" or "#" begins a comment; otherwise a line with a "=" is a key
// whose name is the text before the first "=" and whose value is the text
// after it, both without surrounding blanks and tabs. Everything else, and any
// key before the first header, belongs to nobody. Names compare without
// regard to ASCII case.
//
// New lines get the line end of the file's first line (LF in a file that has
// none yet), so a write never mixes line ends into a file.
class IniDocument {
public:
    static IniDocument Parse(std::string_view text);
    std::string Serialize() const;

    // Distinct section names in file order (first spelling of each).
    std::vector<std::string> SectionNames() const;

    // The value of key in the first section called section, if any.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;

    // Sets key to value in the first section called section: replaces the line
    // in place, or adds it after the section's last non-blank line, or adds the
    // section at the end of the file.
    void Set(std::string_view section, std::string_view key, std::string_view value);
    // Removes the key from the first section called section.
    void RemoveKey(std::string_view section, std::string_view key);
    // Removes every section called section, with all lines up to the next header.
    void RemoveSection(std::string_view section);

private:
    enum class Kind { Other, Section, Key };
    struct Line {
        std::string Text;   // the line without its ending
        std::string Ending; // "\r\n", "\n", "\r" or "" (last line without one)
        Kind LineKind = Kind::Other;
        std::string Name;  // section or key name
        std::string Value; // key value
    };

    static Line Classify(std::string text, std::string ending);
    // Index of the header of the first section called section, or -1.
    long FindSection(std::string_view section) const;
    // One past the last line that belongs to the section whose header is at header.
    std::size_t SectionEnd(std::size_t header) const;
    long FindKey(std::size_t header, std::string_view key) const;
    void InsertLine(std::size_t at, std::string text);
    // Builds firstHeader_ from the lines (after parsing, and after a
    // section was removed; single lines added or removed shift it).
    void IndexSections();

    std::string bom_; // a leading UTF-8 byte order mark, kept as it was
    std::vector<Line> lines_;
    std::string newline_ = "\n"; // ending for new lines: the file's own style
    // Line of the first header of each section, by its ASCII-lower-case name:
    // a file with thousands of presets is looked up without a scan per read.
    std::unordered_map<std::string, std::size_t> firstHeader_;
};

bool EqualsNoCase(std::string_view a, std::string_view b);
// The name with ASCII letters in lower case, other bytes as they are.
std::string LowerAscii(std::string_view text);

} // namespace platform
