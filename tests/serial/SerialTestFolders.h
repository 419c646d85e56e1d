#pragma once

#include "TestHome.h"
#include "platform/serial/PortEnumeration.h"
#include "platform/serial/UucpLock.h"
#include "support/ScopedEnv.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Everything a serial test touches, private to the test: a settings folder
// (declared ports, COM numbers), a temporary folder ("tx.txt"), a lock folder
// (LCK.. files) and an empty device tree, so that no real port of the machine
// is ever listed or opened.
class SerialTestFolders {
public:
    SerialTestFolders() : temp_(home_.File("runtime")), runtime_("XDG_RUNTIME_DIR", temp_) {
        ::mkdir(temp_.c_str(), 0700);
        tree_ = home_.File("sys");
        std::filesystem::create_directories(tree_ + "/class/tty");
        oldTree_ = platform::DeviceTreeRoot();
        platform::SetDeviceTreeRoot(tree_);
        locks_ = home_.File("lock");
        ::mkdir(locks_.c_str(), 0755);
        oldLocks_ = platform::UucpLock::LockFolders();
        platform::UucpLock::SetLockFolders({locks_});
    }
    ~SerialTestFolders() {
        platform::UucpLock::SetLockFolders(oldLocks_);
        platform::SetDeviceTreeRoot(oldTree_);
    }
    SerialTestFolders(const SerialTestFolders&) = delete;
    SerialTestFolders& operator=(const SerialTestFolders&) = delete;

    const TestHome& Home() const { return home_; }
    const std::string& TempFolder() const { return temp_; }
    const std::string& DeviceTree() const { return tree_; }
    const std::string& LockFolder() const { return locks_; }

private:
    TestHome home_;
    std::string temp_;
    ScopedEnv runtime_;
    std::string tree_;
    std::string oldTree_;
    std::string locks_;
    std::vector<std::string> oldLocks_;
};
