#include "job/JobLog.h"

#include "platform/Paths.h"
#include "platform/WriteAll.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace job {

namespace {

std::string Failure(const std::string& path, const char* what) {
    return "the job log " + path + " " + what + ": " + std::strerror(errno);
}

// Why the open file fd is not the log of ours it must be ("" when it is).
std::string FileProblem(int fd, const std::string& path) {
    struct stat info {};
    if (fstat(fd, &info) != 0)
        return Failure(path, "cannot be read");
    if (!S_ISREG(info.st_mode))
        return "the job log " + path + " is not a regular file";
    if (info.st_uid != geteuid())
        return "the job log " + path + " belongs to another user";
    return {};
}

// True when fd is still the file at path (not replaced by a trim meanwhile).
bool StillAtPath(int fd, const std::string& path) {
    struct stat open {
    }, named{};
    return fstat(fd, &open) == 0 && lstat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool ReadAll(int fd, std::string& text) {
    text.clear();
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t n = pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        text.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
}

// The last kJobLogKept lines of text, or "" when it holds no more than that.
std::string KeptTail(const std::string& text) {
    std::size_t lines = 0;
    for (std::size_t at = text.size(); at > 0; --at) {
        if (text[at - 1] != '\n' || at == text.size())
            continue;
        if (++lines == kJobLogKept)
            return text.substr(at);
    }
    return {};
}

// Replaces the log with its last kJobLogKept lines, under the caller's lock.
// A failure leaves the whole log in place.
void Trim(int fd, const std::string& path) {
    std::string text;
    if (!ReadAll(fd, text))
        return;
    const std::string tail = KeptTail(text);
    if (tail.empty())
        return;
    const std::string temporary = path + ".new";
    unlink(temporary.c_str());
    const int out =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0)
        return;
    const bool written = platform::WriteAll(out, tail) && fsync(out) == 0;
    ::close(out);
    if (!written || rename(temporary.c_str(), path.c_str()) != 0)
        unlink(temporary.c_str());
}

// The log opened for appending and locked, checked to be ours and to be
// the file at path; -1 with problem set.
int OpenLocked(const std::string& path, std::string& problem) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd = ::open(
            path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
        if (fd < 0) {
            problem = Failure(path, "cannot be opened");
            return -1;
        }
        problem = FileProblem(fd, path);
        if (!problem.empty()) {
            ::close(fd);
            return -1;
        }
        if (flock(fd, LOCK_EX) == 0 && StillAtPath(fd, path))
            return fd;
        ::close(fd); // replaced by another program's trim: open the new one
    }
    problem = "the job log " + path + " keeps being replaced";
    return -1;
}

} // namespace

std::string JobLogPath() {
    const std::string folder = platform::StateDirectory();
    return folder.empty() ? std::string() : platform::JoinPath(folder, kJobLogName);
}

bool AppendJobLog(const JobLogEntry& entry, std::string& problem) {
    const std::string folder = platform::EnsureStateDirectory(problem);
    if (folder.empty())
        return false;
    const std::string path = platform::JoinPath(folder, kJobLogName);
    const int fd = OpenLocked(path, problem);
    if (fd < 0)
        return false;
    fchmod(fd, 0600);
    // One write: a line is in the log whole or not at all.
    const std::string line = FormatJobLogLine(entry);
    const ssize_t written = ::write(fd, line.data(), line.size());
    const bool ok = written == static_cast<ssize_t>(line.size());
    if (!ok)
        problem = Failure(path, "cannot be written");
    else
        Trim(fd, path);
    ::close(fd); // releases the lock
    return ok;
}

namespace {

// The log's word for how the worker says a job ended.
JobEnd LoggedEnd(serial::JobEnd how) {
    switch (how) {
    case serial::JobEnd::Sent:
        return JobEnd::Done;
    case serial::JobEnd::Cancelled:
    case serial::JobEnd::CancelledWhileHeld:
    case serial::JobEnd::AbandonedWhileHeld:
        return JobEnd::Cancelled;
    case serial::JobEnd::PortFailed:
        return JobEnd::PortGone;
    case serial::JobEnd::NotOpened:
        return JobEnd::NotOpened;
    case serial::JobEnd::NotStarted:
        break;
    }
    return JobEnd::Failed;
}

} // namespace

bool AppendJobEnd(JobLogEntry entry, const serial::TransmitResult& result, std::string& problem) {
    entry.Ended = JobLogTimeNow();
    entry.Sent = result.Sent;
    entry.Total = result.Length;
    entry.End = LoggedEnd(result.How);
    return AppendJobLog(entry, problem);
}

bool AppendJobRefusal(JobLogEntry entry, std::size_t total, std::string& problem) {
    entry.Ended = JobLogTimeNow();
    entry.Total = total;
    entry.End = JobEnd::Refused;
    return AppendJobLog(entry, problem);
}

bool ReadJobLog(std::vector<JobLogEntry>& entries, std::string& problem) {
    entries.clear();
    const std::string path = JobLogPath();
    if (path.empty())
        return true;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT)
            return true;
        problem = Failure(path, "cannot be opened");
        return false;
    }
    std::string text;
    problem = FileProblem(fd, path);
    const bool read = problem.empty() && ReadAll(fd, text);
    if (problem.empty() && !read)
        problem = Failure(path, "cannot be read");
    ::close(fd);
    if (!problem.empty())
        return false;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        if (auto entry = ParseJobLogLine(std::string_view(text).substr(at, end - at)))
            entries.push_back(std::move(*entry));
        at = end + 1;
    }
    return true;
}

} // namespace job
