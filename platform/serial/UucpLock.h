#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

// The lock file that serial programs on Linux share (minicom, cu, lockdev):
// "LCK..<device>" in /var/lock or /run/lock, holding the owner's pid as ten
// ASCII characters, right-aligned, and a newline (older programs write the
// pid as a 4-byte binary number: read too). A program that finds such a file
// of a living process leaves the device alone. A file whose process has
// gone, or that holds no pid (empty, other text) and is older than a minute,
// is stale: it is removed, and one line on standard error says so. Where no lock folder may be
// written the lock is simply not taken (flock and TIOCEXCL still guard the port).
class UucpLock {
public:
    enum class Outcome {
        Locked,      // the file is ours until the lock is destroyed
        InUse,       // a living process, a young file without pid or an unreadable one
        Unavailable, // no lock folder could be written: go on without one
    };

    // Takes the lock for devicePath ("/dev/ttyUSB0" -> LCK..ttyUSB0,
    // "/dev/pts/3" -> LCK..pts_3). lock is set only when Locked; holder
    // (when given) says for InUse what was found ("the lock file ... names
    // process 1234 (minicom)").
    static Outcome Take(const std::string& devicePath, std::unique_ptr<UucpLock>& lock,
                        std::string* holder = nullptr);

    // Removes the file, if it still holds our pid.
    ~UucpLock();
    UucpLock(const UucpLock&) = delete;
    UucpLock& operator=(const UucpLock&) = delete;

    // The folders looked in, in order; a lock is made in the first one that
    // may be written. Tests point them at folders of their own; set them
    // before opening ports, from one thread.
    static void SetLockFolders(std::vector<std::string> folders);
    static std::vector<std::string> LockFolders();

    // "LCK..ttyUSB0" for "/dev/ttyUSB0".
    static std::string LockFileName(const std::string& devicePath);

private:
    explicit UucpLock(std::string path) : path_(std::move(path)) {}
    std::string path_;
};

} // namespace platform
