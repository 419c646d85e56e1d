#include "platform/PrivateProfile.h"

#include "platform/FileBytes.h"
#include "platform/FileLock.h"
#include "platform/IniDocument.h"
#include "platform/Paths.h"
#include "platform/StaleTemporaries.h"
#include "platform/WriteAll.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

thread_local ProfileError lastError;

bool Fail(const std::string& path, std::string reason) {
    lastError.Path = path;
    lastError.Reason = std::move(reason);
    return false;
}

bool FailErrno(const std::string& path, int error) { return Fail(path, std::strerror(error)); }

bool HasForbiddenByte(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool HasOuterBlank(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return !text.empty() && (blank(text.front()) || blank(text.back()));
}

long long NanoTime(const timespec& time) {
    return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

// The kernel stamps files from a coarse clock (a few milliseconds per tick):
// a file changed within this margin of being read could change again with
// the same stamp, so its parse is not reused.
constexpr long long kSettleMarginNs = 50'000'000;

// What identifies one state of a file for the parse cache.
struct FileStamp {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    long long ModifiedNs = 0;
    long long ChangedNs = 0; // also a change of rights, which may make it unreadable
    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const struct stat& info) {
    return {info.st_dev, info.st_ino, info.st_size, NanoTime(info.st_mtim), NanoTime(info.st_ctim)};
}

bool IsSettled(const FileStamp& stamp) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    long long latest = stamp.ModifiedNs > stamp.ChangedNs ? stamp.ModifiedNs : stamp.ChangedNs;
    return latest + kSettleMarginNs < NanoTime(now);
}

using Document = std::shared_ptr<const IniDocument>;

// The last parse of each profile file, by path: reading a key costs a stat
// while the file has not changed.
class ParseCache {
public:
    Document Find(const std::string& path, const FileStamp& stamp) {
        std::lock_guard guard(lock_);
        auto found = entries_.find(path);
        if (found == entries_.end() || !(found->second.Stamp == stamp))
            return nullptr;
        return found->second.Parsed;
    }
    void Keep(const std::string& path, const FileStamp& stamp, Document parsed) {
        std::lock_guard guard(lock_);
        if (!IsSettled(stamp)) {
            entries_.erase(path);
            return;
        }
        if (entries_.size() >= kMaxFiles && !entries_.count(path))
            entries_.clear();
        entries_[path] = {stamp, std::move(parsed)};
    }
    // Our own write: its content is known, and only a rename (a new inode)
    // or an in-place write by someone else can change it.
    void KeepWritten(const std::string& path, const FileStamp& stamp, Document parsed) {
        std::lock_guard guard(lock_);
        if (entries_.size() >= kMaxFiles && !entries_.count(path))
            entries_.clear();
        entries_[path] = {stamp, std::move(parsed)};
    }

private:
    static constexpr std::size_t kMaxFiles = 8;
    struct Entry {
        FileStamp Stamp;
        Document Parsed;
    };
    std::mutex lock_;
    std::map<std::string, Entry> entries_;
};

ParseCache& Cache() {
    static ParseCache cache;
    return cache;
}

// True when path is a link that someone other than us (or root) made.
bool IsForeignLink(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && !IsTrustedOwner(info.st_uid);
}

enum class FileState { Missing, Read, Unreadable };

struct FileRead {
    FileState State = FileState::Missing;
    int Error = 0; // errno of an unreadable file
    FileStamp Stamp;
    mode_t Mode = 0; // of a file read
    std::string Text;
};

// Reads the whole file. A file that exists but cannot be read whole (no
// rights, not a regular file, an I/O error, a link of another user) is
// Unreadable: readers treat it as empty, writers leave it alone rather than
// replace what they could not see.
FileRead ReadWholeFile(const std::string& path) {
    FileRead result;
    // Opened first, then checked on what was opened: no link or file of
    // another user can be swapped in between a check and the open.
    struct stat info {};
    switch (ReadRegularFile(path, result.Text, UINT64_MAX, true, info)) {
    case RegularFileRead::Read:
        result.State = FileState::Read;
        result.Stamp = StampOf(info);
        result.Mode = info.st_mode & 07777;
        break;
    case RegularFileRead::NotTrusted:
        result.State = FileState::Unreadable;
        result.Error = EPERM;
        break;
    default:
        result.Error = errno;
        result.State = errno == ENOENT ? FileState::Missing : FileState::Unreadable;
    }
    return result;
}

// The file as it is now, parsed; an empty document when it is missing or
// unreadable.
Document ReadDocument(const std::string& file) {
    std::string path = ProfilePath(file);
    struct stat info {};
    if (!IsForeignLink(path) && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        if (Document cached = Cache().Find(path, StampOf(info)))
            return cached;
    FileRead read = ReadWholeFile(path);
    auto parsed = std::make_shared<const IniDocument>(IniDocument::Parse(read.Text));
    if (read.State == FileState::Read)
        Cache().Keep(path, read.Stamp, parsed);
    return parsed;
}

std::string BaseNameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// Writes text to a new file beside path and renames it over path, so that
// readers see either the old or the new file, never a part of one. On
// success stamp is the new file's.
bool ReplaceFile(const std::string& path, const std::string& text, mode_t mode, FileStamp& stamp) {
    std::string temporary = path + std::string(kTemporaryInfix) + "XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return FailErrno(path, errno);
    struct stat info {};
    bool ok =
        WriteAll(fd, text) && fchmod(fd, mode) == 0 && fsync(fd) == 0 && fstat(fd, &info) == 0;
    int error = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && rename(temporary.c_str(), path.c_str()) == 0) {
        int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            fsync(folder);
            close(folder);
        }
        stamp = StampOf(info);
        return true;
    }
    if (ok)
        error = errno;
    unlink(temporary.c_str());
    return FailErrno(path, error);
}

// A new settings file is the user's alone, whatever the umask: another user
// must not rewrite the presets of a folder that others may enter.
constexpr mode_t kNewFileMode = 0600;

// The file a write must replace: the target of a link of ours, so that a
// profile kept elsewhere and linked into the folder stays where its owner
// put it. "" (with the reason set) when the write must not go there.
std::string WriteTarget(const std::string& path) {
    std::string problem = FolderWriteProblem(FolderOf(path));
    if (!problem.empty()) {
        Fail(path, problem);
        return {};
    }
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    if (!IsTrustedOwner(info.st_uid)) {
        Fail(path, "it is a link that another user made");
        return {};
    }
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved))
        return path; // a dangling link: the rename replaces the link itself
    problem = FolderWriteProblem(FolderOf(resolved));
    if (!problem.empty()) {
        Fail(path, problem);
        return {};
    }
    return resolved;
}

// The one write path: applies change to the file as it is under the lock and
// replaces the file when that changed anything.
bool ChangeFile(const std::string& file, const std::function<void(IniDocument&)>& change) {
    std::string path = ProfilePath(file);
    {
        // A change that changes nothing writes nothing, so it cannot fail
        // either (a read-only folder, a folder of another user).
        Document current = ReadDocument(file);
        IniDocument changed = *current;
        change(changed);
        if (changed.Serialize() == current->Serialize())
            return true;
    }
    if (file.find('/') == std::string::npos && !EnsureSettingsFolder())
        return FailErrno(path, errno);
    std::string target = WriteTarget(path);
    if (target.empty())
        return false;
    FileLock lock(JoinPath(FolderOf(target), ".velmora.lock"), kProfileLockWait);
    if (lock.Busy())
        return Fail(path, "the settings folder " + FolderOf(target) +
                              " is busy: another program holds its lock");
    if (!lock.Held())
        return FailErrno(path, lock.Error());
    const std::string base = BaseNameOf(target);
    RemoveStaleTemporaries(FolderOf(target), [&](std::string_view name) { return name == base; });

    FileRead before = ReadWholeFile(target);
    if (before.State == FileState::Unreadable)
        return Fail(path,
                    std::string("the file cannot be read (") + std::strerror(before.Error) + ")");
    IniDocument document = IniDocument::Parse(before.Text);
    change(document);
    std::string after = document.Serialize();
    if (after == before.Text)
        return true; // nothing to change: the file (or its absence) stays as it is

    // The mode of the file that was read, not of whatever the name leads to now.
    mode_t mode = before.State == FileState::Read ? before.Mode : kNewFileMode;
    FileStamp stamp;
    if (!ReplaceFile(target, after, mode, stamp))
        return false;
    // Readers look the file up by the name they were given (a link of ours
    // is followed: the stamp is the target's, as their stat sees it).
    Cache().KeepWritten(path, stamp, std::make_shared<const IniDocument>(std::move(document)));
    return true;
}

bool IsStorableEntry(const char* section, const char* key, const char* value) {
    return section && IsStorableSectionName(section) && (!key || IsStorableKeyName(key)) &&
           (!key || !value || IsStorableValue(value));
}

constexpr char kNotStorable[] = "the name or value cannot be stored in a profile file";

} // namespace

const ProfileError& LastProfileError() { return lastError; }

bool IsStorableSectionName(const std::string& name) {
    return !name.empty() && !HasForbiddenByte(name) && !HasOuterBlank(name) &&
           name.find(']') == std::string::npos;
}

bool IsStorableKeyName(const std::string& name) {
    return !name.empty() && !HasForbiddenByte(name) && !HasOuterBlank(name) &&
           name.find('=') == std::string::npos && name.front() != '[' && name.front() != ';' &&
           name.front() != '#';
}

bool IsStorableValue(const std::string& value) {
    return !HasForbiddenByte(value) && !HasOuterBlank(value);
}

std::string ProfilePath(const std::string& file) {
    if (file.find('/') != std::string::npos)
        return file;
    return JoinPath(SettingsFolder(), file);
}

std::size_t GetPrivateProfileSectionNames(char* buffer, std::size_t size, const std::string& file) {
    if (!buffer || size == 0)
        return 0;
    if (size == 1) {
        buffer[0] = '\0';
        return 0;
    }
    Document document = ReadDocument(file);
    std::size_t pos = 0;
    for (const std::string& section : document->SectionNames()) {
        // The list is zero-separated, so a name is listed up to its first NUL.
        std::string_view name(section.c_str());
        if (pos + name.size() + 1 <= size - 1) {
            std::memcpy(buffer + pos, name.data(), name.size());
            buffer[pos + name.size()] = '\0';
            pos += name.size() + 1;
            continue;
        }
        // This name does not fit: keep what fits of it, then end the list in
        // the last two bytes.
        if (pos < size - 2) {
            std::memcpy(buffer + pos, name.data(), size - 2 - pos);
        }
        buffer[size - 2] = '\0';
        buffer[size - 1] = '\0';
        return size - 2;
    }
    buffer[pos] = '\0';
    return pos;
}

std::size_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                                    char* buffer, std::size_t size, const std::string& file) {
    if (!buffer || size == 0)
        return 0;
    std::string value = defaultValue ? defaultValue : "";
    if (section && key)
        if (std::optional<std::string> found = ReadDocument(file)->Find(section, key))
            value = *found;
    std::size_t count = value.size() < size - 1 ? value.size() : size - 1;
    std::memcpy(buffer, value.data(), count);
    buffer[count] = '\0';
    return count;
}

bool GetPrivateProfileValue(const char* section, const char* key, std::string& value,
                            std::size_t maxLength, const std::string& file) {
    if (!section || !key)
        return false;
    std::optional<std::string> found = ReadDocument(file)->Find(section, key);
    if (!found)
        return false;
    value = found->substr(0, maxLength);
    return true;
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const std::string& file) {
    if (!IsStorableEntry(section, key, value))
        return Fail(ProfilePath(file), kNotStorable);
    return ChangeFile(file, [&](IniDocument& document) {
        if (!key)
            document.RemoveSection(section);
        else if (!value)
            document.RemoveKey(section, key);
        else
            document.Set(section, key, value);
    });
}

bool WritePrivateProfileEntries(const std::vector<ProfileEntry>& entries, const std::string& file) {
    for (const ProfileEntry& entry : entries)
        if (!IsStorableEntry(entry.Section.c_str(), entry.Key.c_str(), entry.Value.c_str()) ||
            entry.Section.find('\0') != std::string::npos ||
            entry.Key.find('\0') != std::string::npos ||
            entry.Value.find('\0') != std::string::npos)
            return Fail(ProfilePath(file), kNotStorable);
    return ChangeFile(file, [&](IniDocument& document) {
        for (const ProfileEntry& entry : entries)
            document.Set(entry.Section, entry.Key, entry.Value);
    });
}

} // namespace platform
