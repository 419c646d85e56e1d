/*
 * Looks the account up once at construction, then forks a child for each Run() that gives up root
 * for good and hands its bool back as an exit status.
 */
#include "support/OtherUser.h"

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

OtherUser::OtherUser() {
    if (geteuid() != 0) {
        why_ = "acting as another user needs root";
        return;
    }
    const passwd* entry = getpwnam("nobody");
    if (!entry || entry->pw_uid == 0) {
        why_ = "this machine has no account \"nobody\" to act as";
        return;
    }
    uid_ = entry->pw_uid;
    gid_ = entry->pw_gid;
}

bool OtherUser::Run(const std::function<bool()>& work) const {
    if (!Ready())
        return false;
    pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        // Groups and gid go first, since after setuid the child may no longer change them. Exit
        // code 2 also reads as false in the parent.
        if (setgroups(0, nullptr) != 0 || setgid(gid_) != 0 || setuid(uid_) != 0)
            _exit(2);
        umask(022);
        _exit(work() ? 0 : 1);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
