#pragma once

#include <pty.h>
#include <string>
#include <unistd.h>

// A pseudo-terminal for a port to open: Device() names its far end, which
// nobody else holds (the slave side is closed at once), and Master() is the
// near end a test drives the line from. Opened() is false when the system
// has none to give, or after HangUp().
class TestPty {
public:
    TestPty() {
        int slave = -1;
        char name[128];
        if (openpty(&master_, &slave, name, nullptr, nullptr) != 0) {
            master_ = -1;
            return;
        }
        close(slave);
        device_ = name;
    }
    ~TestPty() {
        if (master_ >= 0)
            close(master_);
    }
    TestPty(const TestPty&) = delete;
    TestPty& operator=(const TestPty&) = delete;

    // Closes the near end: the far end sees the line hang up.
    void HangUp() {
        if (master_ >= 0)
            close(master_);
        master_ = -1;
    }

    bool Opened() const { return master_ >= 0; }
    int Master() const { return master_; }
    const std::string& Device() const { return device_; }

private:
    int master_ = -1;
    std::string device_;
};
