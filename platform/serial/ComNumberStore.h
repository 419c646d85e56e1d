#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace platform {

// The COM numbers given to serial devices, kept in "comports.txt" in the
// Windows directory as lines "COM<n><TAB><key>", so that the same adapter in
// the same socket keeps its number across re-plugging and restarts. A key
// seen for the first time takes the lowest number that no stored key and no
// reserved number uses. The file is only written when a number is given
// out: read without a lock (it is replaced atomically), updated under a lock
// file so that two programs never give one number twice.
class ComNumberStore {
public:
    static constexpr const char* kFileName = "comports.txt";

    // The numbers for keys, in the same order. reserved: numbers taken by
    // other ports (declared ones) that new keys must not take. When the
    // Windows directory cannot be written, new keys still get numbers, only
    // not for good.
    static std::vector<unsigned> NumbersFor(const std::vector<std::string>& keys,
                                            const std::set<unsigned>& reserved);

    // Every number the file holds.
    static std::set<unsigned> StoredNumbers();

    // The numbers given so far, by key; reads only, gives out nothing.
    static std::map<std::string, unsigned> StoredKeys();

private:
    static std::map<std::string, unsigned> Load(const std::string& path);
    static bool Save(const std::string& path, const std::map<std::string, unsigned>& numbers);
};

} // namespace platform
