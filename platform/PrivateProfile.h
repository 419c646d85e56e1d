#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// Profile (INI) files read and written the way Velmora's settings and presets
// expect:
//
// - A file name without a '/' lives in SettingsFolder(); a name with a '/'
//   is used as it stands.
// - Section and key names are matched without regard to ASCII case; the first
//   match counts. Names and values are read with blanks and tabs around them
//   removed.
// - A missing or unreadable file reads as empty.
// - Lines that are not ours (comments, lines without "=", keys and sections we
//   never asked for) are kept byte for byte by every write.
// - Lines end in CR LF, LF or a lone CR; a leading UTF-8 byte order mark is
//   skipped. A write gives new lines the file's own line end.
// - Names and values are byte strings, passed through unchanged: a name in an
//   8-bit code page is found and written back with exactly its bytes.
// - Every read sees the file as it is now. The parsed file is reused while
//   the file's device, inode, size and modification time stay the same (and
//   its modification time lies far enough in the past that a change within
//   the same clock tick would not go unseen), so reading many keys costs one
//   parse, not one per key.
// - A write replaces the whole file atomically (temporary file, then rename)
//   while holding a lock beside it, so a crash or a second running instance
//   never leaves a torn file; concurrent writers are serialised. A lock held
//   elsewhere is waited for at most kProfileLockWait; the write then fails
//   and the file is unchanged. Temporary files of ours that a crash left
//   beside the file, older than a minute, are removed by the next write.
// - A write refuses a folder that another user owns (root excepted) or that
//   every user may write to without the sticky bit, and a link there that
//   another user owns: someone else could otherwise redirect it to a file of
//   ours. Reads and writes take only a file of this user or root, reached
//   through no link of another user, as checked on the file opened (never a
//   look first and an open after); any other reads as an unreadable file.
// - A new file is made 0600 whatever the umask; a replaced file keeps the
//   mode of the file that was read.
// - A write that changes nothing writes nothing, so it succeeds also where
//   nothing could be written (a read-only folder).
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
std::size_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                    char* buffer, std::size_t size, const std::string& file);

// The value of key in section, cut to at most maxLength characters, in value;
// false (value untouched) when the file, the section or the key is missing.
// Lets a caller tell a missing key (its own default applies) from an empty one.
bool GetPrivateProfileValue(const char* section, const char* key, std::string& value,
                            std::size_t maxLength, const std::string& file);

// Writes value to key in section: replaces an existing value in place, adds a
// new key at the end of its section and a new section at the end of the file,
// creating the file and the settings folder as needed. A null value removes
// the key; a null key removes the section with everything in it. Returns false
// when nothing could be written (refused name, no rights, full disk).
[[nodiscard]] bool WritePrivateProfileString(const char* section, const char* key,
                                             const char* value, const std::string& file);

// One key to set by WritePrivateProfileEntries.
struct ProfileEntry {
    std::string Section;
    std::string Key;
    std::string Value;
};

// Sets every entry (in order, as WritePrivateProfileString would) in one
// replacement of the file: either all of them reach the file or none does.
// Returns false when nothing was written; an entry the file cannot hold
// refuses the whole write.
[[nodiscard]] bool WritePrivateProfileEntries(const std::vector<ProfileEntry>& entries,
                                              const std::string& file);

// Why the last failed write on this thread failed: the file it meant to
// write and a reason in words ("No space left on device", "the folder
// /x is owned by another user", ...). Valid until the next write.
struct ProfileError {
    std::string Path;
    std::string Reason;
};
const ProfileError& LastProfileError();

// How long a write waits for the lock that another writer holds.
inline constexpr std::chrono::milliseconds kProfileLockWait{2000};

// What the write refuses, for callers that want to say so before trying.
bool IsStorableSectionName(const std::string& name);
bool IsStorableKeyName(const std::string& name);
bool IsStorableValue(const std::string& value);

// The full path that a profile file name stands for.
std::string ProfilePath(const std::string& file);

} // namespace platform
