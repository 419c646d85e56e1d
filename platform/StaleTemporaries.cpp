/*
 * Clears leftover temporary files from a folder, judging each entry by its name first and its file
 * status second. RemoveStaleTemporaries cuts each of two suffix lengths off the name, and the base
 * that remains must pass both IsTemporaryName and the caller's isBase. Failures are passed over
 * silently, so the caller never learns what was removed.
 */
#include "platform/StaleTemporaries.h"

#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t kRandomLength = 6;
constexpr std::size_t kLegacySuffix = 1 + kRandomLength; // ".XXXXXX"
constexpr long kStaleSeconds = 60;

} // namespace

bool IsTemporaryName(std::string_view name, std::string_view base) {
    if (!name.starts_with(base))
        return false;
    std::string_view rest = name.substr(base.size());
    const bool legacy = !rest.starts_with(kTemporaryInfix);
    const std::size_t infix = legacy ? 1 : kTemporaryInfix.size();
    // The length test runs first, so front() never reads an empty rest.
    if (rest.size() != infix + kRandomLength || (legacy && rest.front() != '.'))
        return false;
    rest.remove_prefix(infix);
    for (char c : rest)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    bool lowerOnly = rest.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string_view::npos;
    bool digitsOnly = rest.find_first_not_of("0123456789") == std::string_view::npos;
    return !legacy || (!lowerOnly && !digitsOnly);
}

void RemoveStaleTemporaries(const std::string& folder,
                            const std::function<bool(std::string_view base)>& isBase) {
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    timespec now{};
    // Wall-clock time, to compare with st_mtim.
    clock_gettime(CLOCK_REALTIME, &now);
    const std::size_t ourSuffix = kTemporaryInfix.size() + kRandomLength;
    while (const dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        bool temporary = false;
        // "a.ini.velmora-Ab12Cd" less 15 characters gives base "a.ini"; less 7 it leaves
        // "-Ab12Cd", which fails for want of a dot.
        for (std::size_t suffix : {ourSuffix, kLegacySuffix}) {
            if (name.size() <= suffix)
                continue;
            std::string_view base = name.substr(0, name.size() - suffix);
            if (IsTemporaryName(name, base) && isBase(base))
                temporary = true;
        }
        if (!temporary)
            continue;
        // Looked at and removed by name within the folder, never through a link.
        struct stat info {};
        // A file exactly 60 seconds old, or dated in the future, stays.
        if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
            info.st_mtim.tv_sec + kStaleSeconds < now.tv_sec)
            unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
}

} // namespace platform
