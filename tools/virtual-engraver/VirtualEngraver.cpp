#include "tools/virtual-engraver/VirtualEngraver.h"

#include "platform/WholeFileWrite.h"
#include "platform/serial/DeclaredPorts.h"
#include "platform/serial/FlowControlBytes.h"
#include "platform/serial/PortEnumeration.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A receiving UART holds a few bytes; more than that cannot be taken off the
// line at once however late the engraver looks.
constexpr double kLineFifo = 64;
// Bytes taken off the line per wake-up, when the line allows it.
constexpr double kReadBatch = 16;
// An XOFF is sent again when bytes keep coming this long after it.
constexpr auto kXoffRepeat = std::chrono::milliseconds(100);
constexpr std::size_t kKeptCommands = 1000;
// How often the engraver looks whether a sender left its port exclusive.
constexpr auto kExclusiveCheck = std::chrono::milliseconds(250);
constexpr std::size_t kCommandLength = 256;

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

} // namespace

VirtualEngraver::VirtualEngraver(EngraverOptions options) : options_(std::move(options)) {
    if (options_.BufferSize == 0)
        options_.BufferSize = 1;
    if (options_.HighWater == 0 || options_.HighWater > options_.BufferSize)
        options_.HighWater = std::max<std::uint64_t>(1, options_.BufferSize * 3 / 4);
    if (options_.LowWater == 0 || options_.LowWater >= options_.HighWater)
        options_.LowWater = options_.HighWater / 3;
}

VirtualEngraver::~VirtualEngraver() {
    if (!declaration_.empty())
        platform::WithdrawPort(declaration_);
    if (slave_ >= 0)
        close(slave_);
    if (master_ >= 0)
        close(master_);
    if (signals_ >= 0)
        close(signals_);
    if (output_)
        std::fclose(output_);
}

bool VirtualEngraver::Start() {
    sigset_t mask;
    sigemptyset(&mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2})
        sigaddset(&mask, signal);
    sigprocmask(SIG_BLOCK, &mask, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    signals_ = signalfd(-1, &mask, SFD_CLOEXEC | SFD_NONBLOCK);

    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        std::perror("virtual-engraver: pty");
        return false;
    }
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0) {
        std::perror("virtual-engraver: ptsname");
        return false;
    }
    device_ = name;
    slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) {
        std::perror("virtual-engraver: open pty");
        return false;
    }
    termios tio{};
    tcgetattr(slave_, &tio);
    cfmakeraw(&tio);
    cfsetspeed(&tio, B115200);
    tcsetattr(slave_, TCSANOW, &tio);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

    if (!options_.OutputPath.empty()) {
        output_ = std::fopen(options_.OutputPath.c_str(), "wb");
        if (!output_) {
            std::perror("virtual-engraver: output file");
            return false;
        }
    }
    if (options_.PortName.empty())
        options_.PortName = platform::FreePortName();
    if (!PortIsFree())
        return false;
    std::string why;
    declaration_ =
        platform::DeclarePort({options_.PortName, device_, options_.Description}, getpid(), &why);
    if (declaration_.empty()) {
        if (!why.empty())
            std::fprintf(stderr, "virtual-engraver: %s: choose another --port\n", why.c_str());
        else
            std::fprintf(
                stderr,
                "virtual-engraver: cannot declare the port (settings folder not writable)\n");
        return false;
    }
    // Started in the background of a terminal, reading commands would stop
    // the engraver (SIGTTIN); signals still control it then.
    if (isatty(0) && tcgetpgrp(0) != getpgrp())
        stdinOpen_ = false;
    lastTick_ = Clock::now();
    Event("ready " + options_.PortName + " " + device_);
    return true;
}

// Two machines on one port name would take each other's jobs: a name that a
// present port already has (or that is no port name) is refused.
bool VirtualEngraver::PortIsFree() const {
    const std::string& name = options_.PortName;
    const unsigned number = platform::ComNumberOf(name);
    if (number == 0) {
        std::fprintf(stderr, "virtual-engraver: %s is no port name: use COM1 to COM999999999\n",
                     name.c_str());
        return false;
    }
    // A declaration of the same port is refused when it is made; here, a
    // device of the machine's own that has the number.
    std::string device;
    if (platform::NumberIsTakenInTheTree(number, device)) {
        std::fprintf(stderr,
                     "virtual-engraver: COM%u is already the port of %s: choose another --port\n",
                     number, device.c_str());
        return false;
    }
    return true;
}

// Whether a process other than this one has the device (rdev) open: its
// descriptors in /proc are looked at (those of processes we may not look
// into are not ours to know).
bool OtherProcessHasOpen(dev_t device) {
    DIR* processes = opendir("/proc");
    if (!processes)
        return true; // cannot tell: leave the mark alone
    const std::string self = std::to_string(getpid());
    bool found = false;
    for (const dirent* entry; !found && (entry = readdir(processes));) {
        const std::string pid = entry->d_name;
        if (pid == self || pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string folder = "/proc/" + pid + "/fd";
        DIR* descriptors = opendir(folder.c_str());
        if (!descriptors)
            continue;
        while (const dirent* fd = readdir(descriptors)) {
            struct stat info {};
            if (fd->d_name[0] != '.' && stat((folder + "/" + fd->d_name).c_str(), &info) == 0 &&
                S_ISCHR(info.st_mode) && info.st_rdev == device) {
                found = true;
                break;
            }
        }
        closedir(descriptors);
    }
    closedir(processes);
    return found;
}

// A sender that ended without closing its port (killed, crashed) leaves the
// pty marked exclusive (TIOCEXCL), and the mark lasts while we hold the
// master: every later opener would be refused. Once no other process has
// the port open the mark is cleared, through our own slave descriptor.
void VirtualEngraver::ClearStaleExclusive(Clock::time_point now) {
    // Bytes that keep coming mean a sender is there: no need to look.
    if (slave_ < 0 || now - lastExclusiveCheck_ < kExclusiveCheck ||
        (received_ > 0 && now - lastByte_ < 4 * kExclusiveCheck))
        return;
    lastExclusiveCheck_ = now;
    int exclusive = 0;
    struct stat info {};
    if (ioctl(slave_, TIOCGEXCL, &exclusive) != 0 || !exclusive || fstat(slave_, &info) != 0 ||
        OtherProcessHasOpen(info.st_rdev))
        return;
    if (ioctl(slave_, TIOCNXCL) == 0)
        Event("exclusive-cleared");
}

void VirtualEngraver::Event(const std::string& text) {
    std::fputs((text + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void VirtualEngraver::SendFlow(char byte) {
    if (master_ >= 0) [[maybe_unused]]
        ssize_t ignored = write(master_, &byte, 1);
}

void VirtualEngraver::UpdateFlow(Clock::time_point now) {
    if (!xoff_ && (holding_ || fill_ >= options_.HighWater)) {
        SendFlow(platform::kXoff);
        xoff_ = true;
        lastXoff_ = now;
        episodeBytes_ = 0;
        ++xoffCount_;
        Event("xoff " + std::to_string(received_));
    } else if (xoff_ && !holding_ && fill_ <= options_.LowWater) {
        SendFlow(platform::kXon);
        xoff_ = false;
        Event("xon " + std::to_string(received_) + " after=" + std::to_string(episodeBytes_));
    }
}

void VirtualEngraver::Receive(const char* bytes, std::size_t count, Clock::time_point now) {
    if (count == 0)
        return;
    if (received_ == 0) {
        firstByte_ = now;
        Event("first-byte");
    }
    lastByte_ = now;
    received_ += count;
    if (output_)
        std::fwrite(bytes, 1, count, output_);
    if (xoff_) {
        bytesAfterXoff_ += count;
        episodeBytes_ += count;
        maxEpisodeBytes_ = std::max(maxEpisodeBytes_, episodeBytes_);
        if (now - lastXoff_ >= kXoffRepeat) {
            // The sender may have missed it (it purges its input when it opens).
            SendFlow(platform::kXoff);
            lastXoff_ = now;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        char c = bytes[i];
        if (c == '\0')
            ++nulBytes_;
        if (c == '\n' && previous_ == '\r')
            ++lines_;
        if (c == '!') {
            inCommand_ = true;
            command_ = "!";
        } else if (inCommand_) {
            if (command_.size() < kCommandLength)
                command_ += c;
            if (c == ';') {
                inCommand_ = false;
                ++commands_;
                if (commandTexts_.size() < kKeptCommands)
                    commandTexts_.push_back(command_);
            }
        }
        previous_ = c;
    }
    fill_ += count;
    if (options_.ProcessRate == 0)
        fill_ = 0;
    if (options_.HoldAfter != 0 && !heldOnce_ && received_ >= options_.HoldAfter) {
        heldOnce_ = true;
        Hold(now);
    }
    UpdateFlow(now);
    if (options_.VanishAfter != 0 && received_ >= options_.VanishAfter)
        Vanish();
}

void VirtualEngraver::Hold(Clock::time_point now) {
    holding_ = true;
    UpdateFlow(now);
    Event("hold " + std::to_string(received_));
}

void VirtualEngraver::Release(Clock::time_point now) {
    holding_ = false;
    Event("release " + std::to_string(received_));
    UpdateFlow(now);
}

void VirtualEngraver::Vanish() {
    if (vanished_)
        return;
    vanished_ = true;
    if (!declaration_.empty())
        platform::WithdrawPort(declaration_);
    declaration_.clear();
    close(slave_);
    close(master_);
    slave_ = master_ = -1;
    Event("vanished " + std::to_string(received_));
    quit_ = true;
}

void VirtualEngraver::Quit(Clock::time_point now) {
    // What the sender has already put on the line still arrives: the machine
    // is switched off after the line has gone quiet.
    char bytes[4096];
    for (;;) {
        if (master_ < 0)
            break;
        ssize_t n = read(master_, bytes, sizeof bytes);
        if (n <= 0)
            break;
        Receive(bytes, static_cast<std::size_t>(n), now);
    }
    quit_ = true;
}

void VirtualEngraver::Command(const std::string& line, Clock::time_point now) {
    if (line == "hold")
        Hold(now);
    else if (line == "release")
        Release(now);
    else if (line == "vanish")
        Vanish();
    else if (line == "quit")
        Quit(now);
    else if (line == "status")
        Event("status received=" + std::to_string(received_) + " fill=" + std::to_string(fill_) +
              " xoff=" + (xoff_ ? "1" : "0") + " hold=" + (holding_ ? "1" : "0"));
    else if (!line.empty())
        Event("unknown-command " + line);
}

int VirtualEngraver::Run() {
    const double lineRate = options_.Baud / 10.0;
    char bytes[4096];
    while (!quit_) {
        Clock::time_point now = Clock::now();
        double elapsed = Seconds(now - lastTick_);
        lastTick_ = now;
        lineCredit_ = std::min(kLineFifo, lineCredit_ + elapsed * lineRate);
        // A held machine is paused: it works nothing off until released.
        const bool working = options_.ProcessRate != 0 && fill_ > 0 && !holding_;
        if (working) {
            processCredit_ += elapsed * static_cast<double>(options_.ProcessRate);
            std::uint64_t done =
                std::min<std::uint64_t>(fill_, static_cast<std::uint64_t>(processCredit_));
            fill_ -= done;
            processCredit_ -= static_cast<double>(done);
        } else {
            processCredit_ = 0;
        }
        UpdateFlow(now);
        ClearStaleExclusive(now);
        if (quit_)
            break;

        // How much may come off the line now: the line's pace, the room in
        // the buffer, and the hold and vanish points, which fall exactly on
        // their byte.
        std::uint64_t limit = options_.BufferSize > fill_ ? options_.BufferSize - fill_ : 0;
        for (std::uint64_t point : {options_.HoldAfter, options_.VanishAfter})
            if (point != 0 && received_ < point && !(point == options_.HoldAfter && heldOnce_))
                limit = std::min(limit, point - received_);
        limit = std::min<std::uint64_t>(limit, sizeof bytes);
        // Bytes are taken off in batches, as a UART's FIFO hands them over,
        // or fewer when the limit is closer.
        const double want = std::min<double>(kReadBatch, static_cast<double>(limit));
        const bool readLine = limit > 0 && lineCredit_ >= want;
        const std::uint64_t allowed =
            readLine ? std::min<std::uint64_t>(static_cast<std::uint64_t>(lineCredit_), limit) : 0;
        int timeoutMs = -1;
        if (limit > 0 && !readLine)
            timeoutMs =
                std::max(1, static_cast<int>((want - lineCredit_) / lineRate * 1000.0 + 0.5));
        if (working)
            timeoutMs = timeoutMs < 0 ? 1 : std::min(timeoutMs, 1); // the buffer drains
        const int checkMs = static_cast<int>(kExclusiveCheck.count());
        timeoutMs = timeoutMs < 0 ? checkMs : std::min(timeoutMs, checkMs);

        pollfd fds[3] = {{signals_, POLLIN, 0},
                         {stdinOpen_ ? 0 : -1, POLLIN, 0},
                         {readLine ? master_ : -1, POLLIN, 0}};
        int ready = poll(fds, 3, timeoutMs);
        if (ready < 0 && errno != EINTR)
            break;
        now = Clock::now();
        if (ready <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            signalfd_siginfo info{};
            while (read(signals_, &info, sizeof info) == sizeof info) {
                if (info.ssi_signo == SIGUSR1)
                    Hold(now);
                else if (info.ssi_signo == SIGUSR2)
                    Release(now);
                else
                    Quit(now);
            }
        }
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char text[256];
            ssize_t n = read(0, text, sizeof text);
            if (n <= 0) {
                stdinOpen_ = false;
            } else {
                commandLine_.append(text, static_cast<std::size_t>(n));
                std::string::size_type newline;
                while ((newline = commandLine_.find('\n')) != std::string::npos) {
                    std::string line = commandLine_.substr(0, newline);
                    commandLine_.erase(0, newline + 1);
                    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
                        line.pop_back();
                    Command(line, now);
                }
            }
        }
        if (!quit_ && fds[2].fd >= 0 && (fds[2].revents & POLLIN)) {
            ssize_t n = read(master_, bytes, static_cast<std::size_t>(allowed));
            if (n > 0) {
                lineCredit_ -= static_cast<double>(n);
                Receive(bytes, static_cast<std::size_t>(n), now);
            }
        }
    }
    Event("end");
    WriteSummary();
    return 0;
}

void VirtualEngraver::WriteSummary() {
    if (output_)
        std::fflush(output_);
    double span = received_ > 1 ? Seconds(lastByte_ - firstByte_) : 0.0;
    std::string text;
    auto line = [&text](const std::string& key, const std::string& value) {
        text += key + "=" + value + "\n";
    };
    line("port", options_.PortName);
    line("device", device_);
    line("bytes", std::to_string(received_));
    line("commands", std::to_string(commands_));
    line("lines", std::to_string(lines_));
    line("nul_bytes", std::to_string(nulBytes_));
    line("xoff_count", std::to_string(xoffCount_));
    line("bytes_after_xoff", std::to_string(bytesAfterXoff_));
    line("max_bytes_after_xoff", std::to_string(maxEpisodeBytes_));
    line("line_rate", std::to_string(static_cast<std::uint64_t>(options_.Baud / 10)));
    line("seconds", std::to_string(span));
    // From the first byte to the last: the first byte's own time is not in
    // the span, so one byte less is counted.
    line("rate", std::to_string(span > 0 ? (received_ - 1) / span : 0.0));
    line("vanished", vanished_ ? "1" : "0");
    for (const std::string& command : commandTexts_)
        line("command", command);
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    if (!options_.SummaryPath.empty()) {
        // Whole or not at all for a file; in place for a device or FIFO.
        std::string problem = platform::WriteWholeFile(options_.SummaryPath, text);
        if (!problem.empty())
            std::fprintf(stderr, "virtual-engraver: the summary was not written: %s\n",
                         problem.c_str());
    }
}
