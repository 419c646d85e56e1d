/*
 * Splits a profile text into classified lines, edits single lines and joins them again. Parse
 * keeps each line's raw text and ending beside the parsed name and value, and Serialize writes
 * just the raw parts, so untouched lines come back byte for byte. Lookups go through firstHeader_
 * to a header and then scan down to the next one. The index holds line numbers, so each insertion
 * or removal in lines_ has to shift or rebuild it before the next lookup.
 */
#include "platform/IniDocument.h"

#include <unordered_set>

namespace platform {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerChar(a[i]) != LowerChar(b[i]))
            return false;
    return true;
}

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = LowerChar(c);
    return lower;
}

// Gives "  Speed = 10 " the name "Speed" and the value "10", while Text keeps the blanks. A line
// with nothing before its "=" stays Other: it is written back but cannot be found as a key.
IniDocument::Line IniDocument::Classify(std::string text, std::string ending) {
    Line line;
    line.Ending = std::move(ending);
    std::string_view rest = text;
    while (!rest.empty() && IsBlank(rest.front()))
        rest.remove_prefix(1);
    if (!rest.empty() && rest.front() == '[') {
        rest.remove_prefix(1);
        line.LineKind = Kind::Section;
        // Without a "]" find gives npos, and substr then takes the rest of the line.
        line.Name = std::string(Trim(rest.substr(0, rest.find(']'))));
    } else if (!rest.empty() && rest.front() != ';' && rest.front() != '#') {
        std::size_t equals = rest.find('=');
        if (equals != std::string_view::npos) {
            std::string_view name = Trim(rest.substr(0, equals));
            if (!name.empty()) {
                line.LineKind = Kind::Key;
                line.Name = std::string(name);
                line.Value = std::string(Trim(rest.substr(equals + 1)));
            }
        }
    }
    // Moved last, because rest is a view into text and must stay valid until the name and value
    // are copied.
    line.Text = std::move(text);
    return line;
}

IniDocument IniDocument::Parse(std::string_view text) {
    IniDocument document;
    // The mark is taken off first, or a "[" right behind it would not be seen as the start of a
    // header.
    if (text.starts_with(kUtf8Bom)) {
        document.bom_ = std::string(kUtf8Bom);
        text.remove_prefix(kUtf8Bom.size());
    }
    bool styleKnown = false;
    std::size_t start = 0;
    // A text that ends in a line end yields no extra empty line, and an empty text yields no lines
    // at all.
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        std::string ending;
        std::size_t next = text.size();
        if (end == std::string_view::npos) {
            end = text.size();
        } else {
            // A CR as the very last character counts as a lone CR; the bounds check comes before
            // the look at the next character.
            bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
            ending = crlf ? "\r\n" : std::string(1, text[end]);
            next = end + ending.size();
            if (!styleKnown) {
                document.newline_ = ending;
                styleKnown = true;
            }
        }
        document.lines_.push_back(
            Classify(std::string(text.substr(start, end - start)), std::move(ending)));
        start = next;
    }
    document.IndexSections();
    return document;
}

std::string IniDocument::Serialize() const {
    std::string text = bom_;
    for (const Line& line : lines_) {
        text += line.Text;
        text += line.Ending;
    }
    return text;
}

void IniDocument::IndexSections() {
    firstHeader_.clear();
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].LineKind == Kind::Section)
            firstHeader_.try_emplace(LowerAscii(lines_[i].Name), i);
}

std::vector<std::string> IniDocument::SectionNames() const {
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    for (const Line& line : lines_) {
        // An empty name would end a zero-separated list early; it cannot be
        // written either, so it is not listed.
        if (line.LineKind != Kind::Section || line.Name.empty())
            continue;
        if (seen.insert(LowerAscii(line.Name)).second)
            names.push_back(line.Name);
    }
    return names;
}

long IniDocument::FindSection(std::string_view section) const {
    auto found = firstHeader_.find(LowerAscii(section));
    return found == firstHeader_.end() ? -1 : static_cast<long>(found->second);
}

std::size_t IniDocument::SectionEnd(std::size_t header) const {
    std::size_t end = header + 1;
    while (end < lines_.size() && lines_[end].LineKind != Kind::Section)
        ++end;
    return end;
}

// The first of duplicate keys wins. Keys under a later header of the same name are not reached,
// since the scan stops at the next header of whatever name.
long IniDocument::FindKey(std::size_t header, std::string_view key) const {
    for (std::size_t i = header + 1, end = SectionEnd(header); i < end; ++i)
        if (lines_[i].LineKind == Kind::Key && EqualsNoCase(lines_[i].Name, key))
            return static_cast<long>(i);
    return -1;
}

std::optional<std::string> IniDocument::Find(std::string_view section, std::string_view key) const {
    long header = FindSection(section);
    if (header < 0)
        return std::nullopt;
    long line = FindKey(static_cast<std::size_t>(header), key);
    if (line < 0)
        return std::nullopt;
    return lines_[static_cast<std::size_t>(line)].Value;
}

// Puts a new line before index at, or at the end when at equals the line count. It may be a header
// or a key; Classify decides from the text.
void IniDocument::InsertLine(std::size_t at, std::string text) {
    // A last line without an ending gets one before anything follows it.
    if (at > 0 && at == lines_.size() && lines_.back().Ending.empty())
        lines_.back().Ending = newline_;
    lines_.insert(lines_.begin() + static_cast<long>(at), Classify(std::move(text), newline_));
    // The index follows the move of the lines below, rather than being
    // built again for every line a batch of changes adds.
    for (auto& [name, line] : firstHeader_)
        if (line >= at)
            ++line;
    const Line& added = lines_[at];
    if (added.LineKind == Kind::Section) {
        // Done after the shift, so that the new header's own entry is not moved along with the
        // others.
        auto [entry, isNew] = firstHeader_.try_emplace(LowerAscii(added.Name), at);
        if (!isNew && entry->second > at)
            entry->second = at;
    }
}

void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    long header = FindSection(section);
    if (header < 0) {
        // The header goes in first; the key then lands at the new end of the file and so belongs
        // to it.
        InsertLine(lines_.size(), "[" + std::string(section) + "]");
        InsertLine(lines_.size(), std::string(key) + "=" + std::string(value));
        return;
    }
    std::size_t start = static_cast<std::size_t>(header);
    long existing = FindKey(start, key);
    if (existing >= 0) {
        Line& line = lines_[static_cast<std::size_t>(existing)];
        // Keep the key's own spelling and the line's ending; only the value changes.
        line = Classify(line.Name + "=" + std::string(value), line.Ending);
        return;
    }
    // Blank lines that separate this section from the next stay below the new key. With the header
    // at 0, keys at 1 and 2, a blank at 3 and the next header at 4, at goes from 4 to 3. The bound
    // start + 1 keeps the key below its own header.
    std::size_t at = SectionEnd(start);
    while (at > start + 1 && Trim(lines_[at - 1].Text).empty())
        --at;
    InsertLine(at, std::string(key) + "=" + std::string(value));
}

void IniDocument::RemoveKey(std::string_view section, std::string_view key) {
    long header = FindSection(section);
    if (header < 0)
        return;
    long line = FindKey(static_cast<std::size_t>(header), key);
    if (line >= 0) {
        lines_.erase(lines_.begin() + line);
        // The removed line is a key, so no index entry points at it and just the headers below it
        // move up.
        for (auto& [name, at] : firstHeader_)
            if (at > static_cast<std::size_t>(line))
                --at;
    }
}

void IniDocument::RemoveSection(std::string_view section) {
    // Sections may repeat, so the search runs again after each removal. The index is rebuilt
    // inside the loop because the next header of that name, if there is one, only now becomes the
    // first; each pass removes one header, which ends the loop.
    for (long header = FindSection(section); header >= 0; header = FindSection(section)) {
        std::size_t end = SectionEnd(static_cast<std::size_t>(header));
        lines_.erase(lines_.begin() + header, lines_.begin() + static_cast<long>(end));
        IndexSections();
    }
}

} // namespace platform
