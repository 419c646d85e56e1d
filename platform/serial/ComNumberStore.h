#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace platform {

// The COM numbers given to serial devices, kept in "comports.txt" in the
// settings folder as lines "COM<n><TAB><key>", so that the same adapter in
// the same socket keeps its number across re-plugging and restarts. A key
// seen for the first time takes the lowest number that no stored key and no
// reserved number uses. The file is only written when a number is given
// out: read without a lock (it is replaced atomically), updated under a lock
// file so that two programs never give one number twice. Only a file of this
// user or root is read, never through another user's link; nothing is
// written into a folder of another user or one open to all without the
// sticky bit; a lock held elsewhere is waited for 2 s at most; temporary
// files a crash left ("comports.txt.velmora-XXXXXX", older "comports.txt.
// XXXXXX") are removed once a minute old.
class ComNumberStore {
public:
    static constexpr const char* kFileName = "comports.txt";

    // The numbers for keys, in the same order. reserved: numbers taken by
    // other ports (declared ones) that new keys must not take. When the
    // settings folder cannot be written, new keys still get numbers, only
    // not for good, and one line saying why is added to warnings (when given).
    static std::vector<unsigned> NumbersFor(const std::vector<std::string>& keys,
                                            const std::set<unsigned>& reserved,
                                            std::vector<std::string>* warnings = nullptr);

    // Every number the file holds.
    static std::set<unsigned> StoredNumbers();

    // The numbers given so far, by key; reads only, gives out nothing.
    static std::map<std::string, unsigned> StoredKeys();

private:
    static std::map<std::string, unsigned> Load(const std::string& path);
    // Replaces the file (temporary, then rename); false with errno on failure.
    static bool Save(const std::string& path, const std::map<std::string, unsigned>& numbers);
    // Gives out numbers for the unknown keys under the lock and writes them;
    // "" when stored, else why not (numbers then holds what was read).
    static std::string Store(const std::string& path, const std::vector<std::string>& keys,
                             const std::set<unsigned>& reserved,
                             std::map<std::string, unsigned>& numbers);
};

} // namespace platform
