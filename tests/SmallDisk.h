#pragma once

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// A tiny tmpfs of our own for tests of failed writes: full, or read-only,
// for real (root too gets ENOSPC and EROFS from it). The calling thread first
// moves into a private mount namespace, so nothing mounted here is seen
// outside this test program; the disk is unmounted when the object goes.
// Needs CAP_SYS_ADMIN; without it Ready() is false and Why() says so.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& path, std::size_t bytes = 64 * 1024) : path_(path) {
        if (!EnterPrivateNamespace())
            return;
        ::mkdir(path_.c_str(), 0700);
        std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            why_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_)
            ::umount2(path_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Ready() const { return mounted_; }
    const std::string& Why() const { return why_; }
    const std::string& Path() const { return path_; }

    // Fills the disk with one file until not one more byte fits.
    void Fill() const {
        int fd = ::open((path_ + "/.filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        char block[4096] = {};
        while (::write(fd, block, sizeof block) > 0) {
        }
        while (::write(fd, block, 1) > 0) {
        }
        ::close(fd);
    }
    // Makes the disk read-only: every write then fails with EROFS.
    bool MakeReadOnly() const {
        return ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    bool EnterPrivateNamespace() {
        static int state = 0; // 0 not tried, 1 inside, -1 failed
        static std::string failure;
        if (state == 0) {
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
                failure = std::string("no private mount namespace: ") + std::strerror(errno);
                state = -1;
            } else {
                state = 1;
            }
        }
        why_ = failure;
        return state == 1;
    }

    std::string path_;
    std::string why_;
    bool mounted_ = false;
};
