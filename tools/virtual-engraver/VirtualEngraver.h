#pragma once

#include "tools/virtual-engraver/EngraverOptions.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// A stand-in for an engraving machine on a serial line: a pty whose far end
// Velmora opens as a port. It takes bytes off the line at the pace of its baud
// rate into a buffer, works them off at its own rate, paces the sender with
// XOFF at the high-water mark and XON at the low one, holds the line on
// request, and can vanish like an unplugged adapter. A port that a killed
// sender left exclusive (TIOCEXCL) is made free again once no other process
// has it open. Events go to standard
// output one per line; commands come from standard input and signals.
class VirtualEngraver {
public:
    explicit VirtualEngraver(EngraverOptions options);
    ~VirtualEngraver();
    VirtualEngraver(const VirtualEngraver&) = delete;
    VirtualEngraver& operator=(const VirtualEngraver&) = delete;

    // Makes the pty and declares the port; false (with a message on
    // standard error) when it cannot.
    bool Start();
    // Runs until told to quit, a signal to end, or the vanish point. Returns
    // the exit status.
    int Run();

private:
    using Clock = std::chrono::steady_clock;

    bool PortIsFree() const;
    void Event(const std::string& text);
    void SendFlow(char byte);
    void UpdateFlow(Clock::time_point now);
    void Receive(const char* bytes, std::size_t count, Clock::time_point now);
    void Command(const std::string& line, Clock::time_point now);
    void Hold(Clock::time_point now);
    void Release(Clock::time_point now);
    void Vanish();
    void Quit(Clock::time_point now);
    void WriteSummary();
    void ClearStaleExclusive(Clock::time_point now);

    EngraverOptions options_;
    int master_ = -1;
    int slave_ = -1; // kept open so the pty lives between the sender's opens
    int signals_ = -1;
    std::string device_;
    std::string declaration_;
    std::FILE* output_ = nullptr;

    bool quit_ = false;
    bool vanished_ = false;
    bool stdinOpen_ = true;
    std::string commandLine_;

    double lineCredit_ = 0;
    double processCredit_ = 0;
    std::uint64_t fill_ = 0;
    Clock::time_point lastTick_;
    Clock::time_point lastExclusiveCheck_;

    bool holding_ = false;
    bool heldOnce_ = false;
    bool xoff_ = false;
    Clock::time_point lastXoff_;

    std::uint64_t received_ = 0;
    std::uint64_t xoffCount_ = 0;
    std::uint64_t bytesAfterXoff_ = 0;
    std::uint64_t episodeBytes_ = 0;
    std::uint64_t maxEpisodeBytes_ = 0;
    std::uint64_t nulBytes_ = 0;
    std::uint64_t lines_ = 0;
    std::uint64_t commands_ = 0;
    std::vector<std::string> commandTexts_;
    bool inCommand_ = false;
    std::string command_;
    char previous_ = 0;
    Clock::time_point firstByte_;
    Clock::time_point lastByte_;
};
