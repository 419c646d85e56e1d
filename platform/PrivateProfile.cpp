#include "platform/PrivateProfile.h"

#include "platform/IniDocument.h"
#include "platform/Paths.h"
#include "platform/WriteAll.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool HasForbiddenByte(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool HasOuterBlank(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return !text.empty() && (blank(text.front()) || blank(text.back()));
}

enum class FileState { Missing, Read, Unreadable };

// Reads the whole file into text. A file that exists but cannot be read whole
// (no rights, not a regular file, an I/O error) is Unreadable: readers treat
// it as empty, writers leave it alone rather than replace what they could not
// see.
FileState ReadWholeFile(const std::string& path, std::string& text) {
    text.clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? FileState::Missing : FileState::Unreadable;
    FileState state = FileState::Read;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        state = FileState::Unreadable;
    } else {
        char chunk[65536];
        for (;;) {
            ssize_t got = read(fd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                state = FileState::Unreadable;
            if (got <= 0)
                break;
            text.append(chunk, static_cast<std::size_t>(got));
        }
    }
    close(fd);
    if (state != FileState::Read)
        text.clear();
    return state;
}

IniDocument ReadDocument(const std::string& file) {
    std::string text;
    ReadWholeFile(ProfilePath(file), text);
    return IniDocument::Parse(text);
}

std::string FolderOf(const std::string& path) {
    std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The file a write must replace: the target of a link, so that a profile kept
// elsewhere and linked into the folder stays where its owner put it.
std::string WriteTarget(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved))
            return resolved;
    }
    return path;
}

// Holds an exclusive lock on the folder's lock file for the whole
// read-change-write, so that two instances writing at once never lose each
// other's change.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder) {
        fd_ = open(JoinPath(folder, ".velmora.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0)
            while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FolderLock() {
        if (fd_ >= 0)
            close(fd_); // closing releases the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Writes text to a new file beside path and renames it over path, so that
// readers see either the old or the new file, never a part of one.
bool ReplaceFile(const std::string& path, const std::string& text, mode_t mode) {
    std::string temporary = path + ".XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, text) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok && rename(temporary.c_str(), path.c_str()) == 0) {
        int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            fsync(folder);
            close(folder);
        }
        return true;
    }
    unlink(temporary.c_str());
    return false;
}

mode_t NewFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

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
    return JoinPath(WindowsDirectory(), file);
}

std::size_t GetPrivateProfileSectionNames(char* buffer, std::size_t size, const std::string& file) {
    if (!buffer || size == 0)
        return 0;
    if (size == 1) {
        buffer[0] = '\0';
        return 0;
    }
    IniDocument document = ReadDocument(file);
    std::size_t pos = 0;
    for (const std::string& section : document.SectionNames()) {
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
    if (section && key) {
        IniDocument document = ReadDocument(file);
        if (std::optional<std::string> found = document.Find(section, key))
            value = *found;
    }
    std::size_t count = value.size() < size - 1 ? value.size() : size - 1;
    std::memcpy(buffer, value.data(), count);
    buffer[count] = '\0';
    return count;
}

bool GetPrivateProfileValue(const char* section, const char* key, std::string& value,
                            std::size_t maxLength, const std::string& file) {
    if (!section || !key)
        return false;
    std::optional<std::string> found = ReadDocument(file).Find(section, key);
    if (!found)
        return false;
    value = found->substr(0, maxLength);
    return true;
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const std::string& file) {
    if (!section || !IsStorableSectionName(section))
        return false;
    if (key && !IsStorableKeyName(key))
        return false;
    if (key && value && !IsStorableValue(value))
        return false;

    std::string path = ProfilePath(file);
    if (file.find('/') == std::string::npos && !EnsureWindowsDirectory())
        return false;
    path = WriteTarget(path);
    FolderLock lock(FolderOf(path));
    if (!lock.Held())
        return false;

    std::string before;
    if (ReadWholeFile(path, before) == FileState::Unreadable)
        return false;
    IniDocument document = IniDocument::Parse(before);
    if (!key)
        document.RemoveSection(section);
    else if (!value)
        document.RemoveKey(section, key);
    else
        document.Set(section, key, value);
    std::string after = document.Serialize();
    if (after == before)
        return true; // nothing to change: the file (or its absence) stays as it is

    struct stat info {};
    mode_t mode = stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : NewFileMode();
    return ReplaceFile(path, after, mode);
}

} // namespace platform
