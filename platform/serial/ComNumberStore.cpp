#include "platform/serial/ComNumberStore.h"

#include "platform/FileBytes.h"
#include "platform/FileLock.h"
#include "platform/Paths.h"
#include "platform/StaleTemporaries.h"
#include "platform/WriteAll.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr unsigned kHighestNumber = 9999;
// As long as a settings write waits: a program that holds the lock for
// ever must not freeze discovery.
constexpr std::chrono::milliseconds kLockWait{2000};

std::string StorePath() {
    std::string folder = SettingsFolder();
    return folder.empty() ? std::string() : JoinPath(folder, ComNumberStore::kFileName);
}

bool AllKnown(const std::vector<std::string>& keys,
              const std::map<std::string, unsigned>& numbers) {
    for (const std::string& key : keys)
        if (!numbers.count(key))
            return false;
    return true;
}

// Gives every unknown key the lowest free number; true when one was given.
bool AssignNew(const std::vector<std::string>& keys, const std::set<unsigned>& reserved,
               std::map<std::string, unsigned>& numbers) {
    std::set<unsigned> used = reserved;
    for (const auto& entry : numbers)
        used.insert(entry.second);
    bool changed = false;
    unsigned next = 1;
    for (const std::string& key : keys) {
        if (numbers.count(key))
            continue;
        while (used.count(next))
            ++next;
        if (next > kHighestNumber)
            break;
        numbers[key] = next;
        used.insert(next);
        changed = true;
    }
    return changed;
}

} // namespace

std::map<std::string, unsigned> ComNumberStore::Load(const std::string& path) {
    std::map<std::string, unsigned> numbers;
    std::set<unsigned> used;
    // A regular file of ours or root's only, never through another user's
    // link: discovery must not wait on a FIFO put in its place, nor take the
    // numbers someone else wrote (they would choose which device a COM
    // number means).
    std::string text;
    struct stat info {};
    if (ReadRegularFile(path, text, UINT64_MAX, true, info) != RegularFileRead::Read)
        return numbers;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::string::size_type tab = line.find('\t');
        if (tab == std::string::npos || tab < 4 || line.compare(0, 3, "COM") != 0)
            continue;
        std::string digits = line.substr(3, tab - 3);
        if (digits.size() > 4 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        unsigned number = static_cast<unsigned>(std::stoul(digits));
        std::string key = line.substr(tab + 1);
        // A number given twice (a file edited by hand) stays with its first
        // key; the other key is given a new one.
        if (number == 0 || key.empty() || numbers.count(key) || !used.insert(number).second)
            continue;
        numbers.emplace(key, number);
    }
    return numbers;
}

bool ComNumberStore::Save(const std::string& path, const std::map<std::string, unsigned>& numbers) {
    std::string temporary = path + std::string(kTemporaryInfix) + "XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    std::string text;
    for (const auto& [key, number] : numbers)
        text += "COM" + std::to_string(number) + "\t" + key + "\n";
    bool ok = WriteAll(fd, text) && fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    if (ok)
        error = errno;
    ::unlink(temporary.c_str());
    errno = error;
    return false;
}

std::string ComNumberStore::Store(const std::string& path, const std::vector<std::string>& keys,
                                  const std::set<unsigned>& reserved,
                                  std::map<std::string, unsigned>& numbers) {
    if (!EnsureSettingsFolder())
        return std::string("the folder cannot be made: ") + std::strerror(errno);
    const std::string folder = SettingsFolder();
    if (std::string problem = FolderWriteProblem(folder); !problem.empty())
        return problem;
    // Another program may give out numbers at the same moment: read again
    // under the lock, then give out and write.
    FileLock lock(path + ".lock", kLockWait);
    if (lock.Busy())
        return "the settings folder " + folder + " is busy: another program holds its lock";
    if (!lock.Held())
        return std::string("its lock cannot be taken: ") + std::strerror(lock.Error());
    RemoveStaleTemporaries(folder, [](std::string_view base) { return base == kFileName; });
    numbers = Load(path);
    if (AssignNew(keys, reserved, numbers) && !Save(path, numbers))
        return std::strerror(errno);
    return {};
}

std::vector<unsigned> ComNumberStore::NumbersFor(const std::vector<std::string>& keys,
                                                 const std::set<unsigned>& reserved,
                                                 std::vector<std::string>* warnings) {
    const std::string path = StorePath();
    std::map<std::string, unsigned> numbers =
        path.empty() ? std::map<std::string, unsigned>() : Load(path);
    if (!AllKnown(keys, numbers) && !path.empty()) {
        std::string problem = Store(path, keys, reserved, numbers);
        if (!problem.empty() && warnings)
            warnings->push_back("the COM numbers of new ports are not kept in " + path + ": " +
                                problem);
    }
    AssignNew(keys, reserved, numbers); // whatever could not be stored
    std::vector<unsigned> result;
    result.reserve(keys.size());
    for (const std::string& key : keys) {
        auto found = numbers.find(key);
        result.push_back(found == numbers.end() ? 0 : found->second);
    }
    return result;
}

std::map<std::string, unsigned> ComNumberStore::StoredKeys() {
    std::string path = StorePath();
    return path.empty() ? std::map<std::string, unsigned>() : Load(path);
}

std::set<unsigned> ComNumberStore::StoredNumbers() {
    std::set<unsigned> result;
    std::string path = StorePath();
    if (path.empty())
        return result;
    for (const auto& entry : Load(path))
        result.insert(entry.second);
    return result;
}

} // namespace platform
