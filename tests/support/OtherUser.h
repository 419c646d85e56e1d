#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

// Another local account of the machine ("nobody"), for tests of what a
// second user on the same machine can do to our files: Run() does its work
// in a child process that has become that user, as their own program would.
// Needs root (to become them); without it Ready() is false and Why() says so.
class OtherUser {
public:
    OtherUser();

    bool Ready() const { return why_.empty(); }
    const std::string& Why() const { return why_; }
    uid_t Uid() const { return uid_; }
    gid_t Gid() const { return gid_; }

    // Runs work as the other user in a child process and gives its result:
    // true when work returned true. Nothing of this process changes.
    bool Run(const std::function<bool()>& work) const;

private:
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    std::string why_;
};
