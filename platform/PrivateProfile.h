#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Profile (INI) files read and written the way Velmora's settings and presets
// expect:
//
// - A file name without a '/' lives in WindowsDirectory(); a name with a '/'
//   is used as it stands.
// - Section and key names are matched without regard to ASCII case; the first
//   match counts. Names and values are read with blanks and tabs around them
//   removed.
// - A missing or unreadable file reads as empty.
// - Lines that are not ours (comments, lines without "=", keys and sections we
//   never asked for) are kept byte for byte by every write.
// - A write replaces the whole file atomically (temporary file, then rename)
//   while holding a lock beside it, so a crash or a second running instance
//   never leaves a torn file; concurrent writers are serialised.
// - A name or value that the file format cannot hold faithfully (a line
//   break, a NUL byte, blanks at either end, a "=" in a key, an empty name, a
//   section name ending in "]"...) is refused: nothing is written and the
//   write returns false.

// Fills buffer with the section names in file order, each ended by a zero
// byte, the list ended by one more zero byte. Names that do not fit into size
// bytes are cut off: the last one listed may be cut short, and the list still
// ends in two zero bytes. Returns the number of bytes written before the final
// zero, or size - 2 when names were cut off. size < 2 writes nothing useful.
std::size_t GetPrivateProfileSectionNames(char* buffer, std::size_t size, const std::string& file);

// Copies the value of key in section, or defaultValue when the file, the
// section or the key is missing, into buffer as at most size - 1 characters
// and a zero byte. Returns the number of characters copied.
std::size_t GetPrivateProfileString(const char* section, const char* key,
                                    const char* defaultValue, char* buffer, std::size_t size,
                                    const std::string& file);

// The value of key in section, cut to at most maxLength characters, in value;
// false (value untouched) when the file, the section or the key is missing.
// Lets a caller tell a missing key (its own default applies) from an empty one.
bool GetPrivateProfileValue(const char* section, const char* key, std::string& value,
                            std::size_t maxLength, const std::string& file);

// Writes value to key in section: replaces an existing value in place, adds a
// new key at the end of its section and a new section at the end of the file,
// creating the file and the Windows directory as needed. A null value removes
// the key; a null key removes the section with everything in it. Returns false
// when nothing could be written (refused name, no rights, full disk).
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const std::string& file);

// What the write refuses, for callers that want to say so before trying.
bool IsStorableSectionName(const std::string& name);
bool IsStorableKeyName(const std::string& name);
bool IsStorableValue(const std::string& value);

// The full path that a profile file name stands for.
std::string ProfilePath(const std::string& file);

} // namespace platform
