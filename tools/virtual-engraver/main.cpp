// virtual-engraver: a pty that stands for an engraving machine on a serial
// line, for tests and for trying Velmora without a machine.

#include "tools/virtual-engraver/VirtualEngraver.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Reads the command line into an EngraverOptions, then builds one VirtualEngraver from it, starts
// it and runs it until it ends. Options are taken in name and value pairs, and the first bad one
// stops the program before any port is made. The exit status is 2 for a command line error, 1 when
// the engraver cannot start, and otherwise what Run returns. Help and version requests end with 0
// as soon as the loop reaches them.
const char kHelp[] = R"(Usage: virtual-engraver [OPTION]...
Stands for an engraving machine on a serial line. Opens a pty, declares it
as a serial port in Velmora's settings folder ($VELMORA_HOME, else
~/.config/velmora; see "ports/") while it runs, and takes what Velmora sends.

Line and buffer:
  --baud N            line rate in baud; bytes come off the line at N/10 bytes
                      a second (8N1). Default 115200 (11520 bytes a second).
  --buffer N          receive buffer in bytes (default 4096).
  --high N            send XOFF when the buffer holds N bytes (default 3/4 of it).
  --low N             send XON when it has drained to N bytes (default 1/3 of
                      the high-water mark).
  --process-rate N    bytes a second the machine works off its buffer; 0 (the
                      default) works every byte off at once, so only a hold
                      sends XOFF.

Port:
  --port NAME         port name to declare, COM<n> (default: the lowest free);
                      a name that a present port already has is refused.
  --description TEXT  device description (default "Virtual USB Engraver"; with
                      "USB" in it the port is listed by default; with
                      "Prolific USB-to-Serial" it is listed as a ZK-7 adapter).

Scenarios:
  --hold-after N      hold the line (as the hold command) once N bytes came.
  --vanish-after N    vanish once N bytes came: the pty closes as an unplugged
                      adapter would, and the engraver ends.

Information:
  --help              show this text and end.
  --version           show the version and end.

Results:
  --output FILE       write every byte received to FILE.
  --summary FILE      also write the summary to FILE (written whole at the end;
                      a device or FIFO is written in place, a link of yours or
                      root's is followed, another user's link is refused).

Control while it runs (one command a line on standard input, or a signal):
  hold      / SIGUSR1   hold the line: XOFF until released (an operator
                        pausing the machine, which also stops working off
                        its buffer).
  release   / SIGUSR2   release the hold; XON once the buffer is at low water.
  vanish                vanish now.
  status                print "status received=N fill=N xoff=0|1 hold=0|1".
  quit      / SIGTERM, SIGINT, SIGHUP   end, with the summary.

Events on standard output, one a line:
  ready <port> <device>   declared and waiting
  first-byte              the first byte arrived
  xoff <received>         XOFF sent (after <received> bytes)
  xon <received> after=<n>  XON sent; <n> bytes came while the XOFF was in force
  hold <received> / release <received> / vanished <received> / end
  exclusive-cleared       a sender that ended without closing the port had left
                          it exclusive (TIOCEXCL); the mark was cleared
then the summary, "key=value" lines: port, device, bytes, commands (machine
commands "!...;"), lines (CR LF blocks), nul_bytes, xoff_count,
bytes_after_xoff (all bytes that arrived while an XOFF was in force),
max_bytes_after_xoff (most in one XOFF), line_rate, seconds (first to last
byte), rate (bytes a second over that span), vanished, and one
"command=!...;" line for each of the first 1000 machine commands.
)";

// Takes the text only if strtoull reads it to its end: "4096" gives 4096, while "12k" stops at the
// k and an empty text yields no digits, so both fail. On failure the caller's value is left as it
// was.
bool ParseNumber(const char* text, std::uint64_t& value) {
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so a leftover error would
    // make a good number look out of range.
    errno = 0;
    unsigned long long parsed = std::strtoull(text, &end, 10);
    // A leading minus needs its own test because strtoull accepts it and wraps the result round to
    // a huge unsigned number.
    if (errno != 0 || end == text || *end != '\0' || text[0] == '-')
        return false;
    value = parsed;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    EngraverOptions options;
    // Options apply from left to right, so a repeated one overwrites the earlier value, and a bad
    // option ahead of --help is reported instead of the help.
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (option == "--version") {
            std::printf("virtual-engraver %s\n", VELMORA_VERSION);
            return 0;
        }
        // Every option handled below takes a value, so this is tested once, before the name is
        // looked at.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "virtual-engraver: %s needs a value (see --help)\n",
                         option.c_str());
            return 2;
        }
        // Steps onto the value, and the loop's own increment then moves past it: with --baud at
        // index 1 the value is at 2 and the next option at 3. The value is taken as it stands,
        // even if it begins with dashes.
        const char* value = argv[++i];
        std::uint64_t number = 0;
        // Tried for text options as well; a port name such as COM3 simply leaves numeric false,
        // which just the number branches look at.
        bool numeric = ParseNumber(value, number);
        // Prints the message and passes the verdict on, so each caller has only to return 2.
        auto need = [&](bool ok) {
            if (!ok)
                std::fprintf(stderr, "virtual-engraver: bad value for %s: %s\n", option.c_str(),
                             value);
            return ok;
        };
        if (option == "--port")
            options.PortName = value;
        else if (option == "--description")
            options.Description = value;
        else if (option == "--output")
            options.OutputPath = value;
        else if (option == "--summary")
            options.SummaryPath = value;
        else if (option == "--baud") {
            // The lower bound keeps the line at one byte a second or more (10 baud / 10), which
            // matters because Run divides by that rate to work out its waits. The upper bound lets
            // the cast to 32 bits keep the whole number.
            if (!need(numeric && number >= 10 && number <= 4000000))
                return 2;
            options.Baud = static_cast<std::uint32_t>(number);
        } else if (option == "--buffer" || option == "--high" || option == "--low" ||
                   option == "--process-rate" || option == "--hold-after" ||
                   option == "--vanish-after") {
            // Zero passes here because it has a meaning for these options, such as no hold point
            // or a default mark. The marks are not compared with the buffer size yet, since
            // --buffer may still follow.
            if (!need(numeric))
                return 2;
            if (option == "--buffer")
                options.BufferSize = number;
            else if (option == "--high")
                options.HighWater = number;
            else if (option == "--low")
                options.LowWater = number;
            else if (option == "--process-rate")
                options.ProcessRate = number;
            else if (option == "--hold-after")
                options.HoldAfter = number;
            else
                options.VanishAfter = number;
        } else {
            std::fprintf(stderr, "virtual-engraver: unknown option %s (see --help)\n",
                         option.c_str());
            return 2;
        }
    }
    // The constructor settles the sizes once all options are known, so their order does not
    // matter. With --buffer 1000 alone, the high mark becomes 1000 * 3 / 4 = 750 and the low mark
    // 750 / 3 = 250; a high mark above the buffer, or a low one not below the high, is replaced in
    // the same way.
    VirtualEngraver engraver(options);
    // Start must succeed before Run, which polls the descriptors opened there and measures time
    // from the tick set there. It has already printed the reason when it returns false, and the
    // destructor releases whatever had been opened by then.
    if (!engraver.Start())
        return 1;
    return engraver.Run();
}
