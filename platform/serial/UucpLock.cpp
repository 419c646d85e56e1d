#include "platform/serial/UucpLock.h"

#include "platform/WriteAll.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::mutex& FoldersLock() {
    static std::mutex lock;
    return lock;
}

std::vector<std::string>& Folders() {
    static std::vector<std::string> folders = {"/var/lock", "/run/lock"};
    return folders;
}

// A lock file without a pid (empty, or text that is none) may be one that
// its program is writing this moment; once it is this old it is stale.
constexpr auto kNoPidStaleAfter = std::chrono::minutes(1);

// The pid a lock file holds: ASCII digits with blanks around them (the HDB
// UUCP form), or a 4-byte binary pid (the form of older programs). 0 when
// the file holds neither; -1 when it cannot be read.
pid_t ReadOwner(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    char text[64] = {};
    ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n < 0)
        return -1;
    if (n == 0)
        return 0;
    char* end = nullptr;
    long pid = std::strtol(text, &end, 10);
    while (end && (*end == ' ' || *end == '\n'))
        ++end;
    if (end != text && end && *end == '\0' && pid > 0 && pid <= INT_MAX)
        return static_cast<pid_t>(pid);
    if (n == 4) {
        std::int32_t binary = 0;
        std::memcpy(&binary, text, sizeof binary);
        return binary > 0 ? static_cast<pid_t>(binary) : 0;
    }
    return 0;
}

bool Lives(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

// The program's name of a living process, for the operator ("" if unknown).
std::string ProgramOf(pid_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void RemoveStale(const std::string& path, const std::string& why) {
    if (::unlink(path.c_str()) == 0)
        std::fprintf(stderr, "%s: removed the stale lock file %s (%s)\n",
                     program_invocation_short_name, path.c_str(), why.c_str());
}

// What an existing lock file means: in use while its owner lives, or while
// a file without a pid is young (another program may be writing it); stale
// and removed, with one line on standard error, when its owner has gone or
// a file without a pid is older than a minute. holder (when the lock holds)
// says what was found.
bool ExistingLockHolds(const std::string& path, std::string& holder) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        return false;
    const pid_t owner = ReadOwner(path);
    if (owner < 0) {
        holder = "the lock file " + path + " cannot be read";
        return true;
    }
    if (owner > 0 && Lives(owner)) {
        const std::string program = ProgramOf(owner);
        holder = "the lock file " + path + " names process " + std::to_string(owner) +
                 (program.empty() ? std::string() : " (" + program + ")");
        return true;
    }
    if (owner > 0) {
        RemoveStale(path, "process " + std::to_string(owner) + " has ended");
        return false;
    }
    const auto modified = std::chrono::system_clock::from_time_t(info.st_mtime);
    if (std::chrono::system_clock::now() - modified < kNoPidStaleAfter) {
        holder = "the lock file " + path +
                 " holds no process number (taken as stale once it is a minute old)";
        return true;
    }
    RemoveStale(path, "it holds no process number and is older than a minute");
    return false;
}

// Makes the lock file at path with our pid; link() so that it appears whole
// or not at all, and never over another's. Returns 1 made, 0 taken by
// another meanwhile, -1 the folder may not be written.
int MakeLock(const std::string& folder, const std::string& path) {
    std::string temporary = folder + "/LTMP.XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0)
        return -1;
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(getpid()));
    bool ok = WriteAll(fd, std::string_view(text, 11));
    fchmod(fd, 0644);
    ok = ::close(fd) == 0 && ok;
    int result = -1;
    if (ok)
        result = ::link(temporary.c_str(), path.c_str()) == 0 ? 1 : (errno == EEXIST ? 0 : -1);
    ::unlink(temporary.c_str());
    return result;
}

} // namespace

void UucpLock::SetLockFolders(std::vector<std::string> folders) {
    std::lock_guard guard(FoldersLock());
    Folders() = std::move(folders);
}

std::vector<std::string> UucpLock::LockFolders() {
    std::lock_guard guard(FoldersLock());
    return Folders();
}

std::string UucpLock::LockFileName(const std::string& devicePath) {
    std::string name = devicePath;
    if (name.compare(0, 5, "/dev/") == 0)
        name.erase(0, 5);
    for (char& c : name)
        if (c == '/')
            c = '_';
    return "LCK.." + name;
}

UucpLock::Outcome UucpLock::Take(const std::string& devicePath, std::unique_ptr<UucpLock>& lock,
                                 std::string* holder) {
    std::string found;
    auto inUse = [&] {
        if (holder)
            *holder = found;
        return Outcome::InUse;
    };
    lock.reset();
    const std::string name = LockFileName(devicePath);
    // /var/lock is a link to /run/lock on Debian: look at each folder once.
    std::vector<std::string> folders;
    std::set<std::string> seen;
    for (const std::string& folder : LockFolders()) {
        char resolved[PATH_MAX];
        std::string real = realpath(folder.c_str(), resolved) ? resolved : folder;
        if (IsFolder(folder) && seen.insert(real).second)
            folders.push_back(folder);
    }
    for (const std::string& folder : folders)
        if (ExistingLockHolds(folder + "/" + name, found))
            return inUse();
    for (const std::string& folder : folders) {
        const std::string path = folder + "/" + name;
        for (int attempt = 0; attempt < 2; ++attempt) {
            int made = MakeLock(folder, path);
            if (made == 1) {
                lock.reset(new UucpLock(path));
                return Outcome::Locked;
            }
            if (made < 0)
                break; // this folder may not be written: the next one
            if (ExistingLockHolds(path, found))
                return inUse();
        }
    }
    return Outcome::Unavailable;
}

UucpLock::~UucpLock() {
    if (ReadOwner(path_) == getpid())
        ::unlink(path_.c_str());
}

} // namespace platform
