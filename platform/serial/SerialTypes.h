#pragma once

#include "platform/serial/FlowControlBytes.h"

#include <cstdint>

namespace platform {

// What a serial operation ended with. None is success; IoPending means a write
// was started and goes on in the background. Every call of SerialPort reports
// this way (docs/CONVENTIONS.md), and a caller that drops the result says why.
enum class [[nodiscard]] SerialError{
    None,
    IoPending,
    IoIncomplete, // GetOverlappedResult without waiting, write still running
    NotFound,     // no such device (or it vanished before the open)
    InUse,        // another program holds the port
    AccessDenied, // the user may not open the device
    NotSerial,    // the path is not a terminal device
    Gone,         // the device was unplugged or hung up while open
    Aborted,      // a pending write was aborted by Purge
    InvalidArgument,
    Other,
};

enum class SerialParity : std::uint8_t { None, Odd, Even };
enum class SerialStopBits : std::uint8_t { One, Two };
enum class SerialFlowControl : std::uint8_t {
    None,
    XonXoff, // output held while the far end's XOFF is in force
};

// Line settings, in the terms the worker configures them.
struct SerialState {
    std::uint32_t BaudRate = 9600;
    std::uint8_t ByteSize = 8; // 5..8
    SerialParity Parity = SerialParity::None;
    SerialStopBits StopBits = SerialStopBits::One;
    SerialFlowControl FlowControl = SerialFlowControl::None;
    char XonChar = kXon;
    char XoffChar = kXoff;
};

// Milliseconds. Only the write time-out is used: a write ends, with what it
// has written so far, after WriteTotalTimeoutMultiplier x bytes asked +
// WriteTotalTimeoutConstant; both 0 means no time-out. The read fields are
// kept for the caller's record: this layer never reads for its caller.
struct SerialTimeouts {
    std::uint32_t ReadIntervalTimeout = 0;
    std::uint32_t ReadTotalTimeoutMultiplier = 0;
    std::uint32_t ReadTotalTimeoutConstant = 0;
    std::uint32_t WriteTotalTimeoutMultiplier = 0;
    std::uint32_t WriteTotalTimeoutConstant = 0;
};

// The port's status as ClearCommError reports it.
struct SerialStatus {
    bool XoffHold = false;       // output held: the far end sent XOFF and no XON yet
    std::uint32_t HeldForMs = 0; // how long the hold in force has lasted (0: not held)
    // The longest hold since the port was opened that the far end ended by
    // itself (XON): the machine's own pace, as its flow control shows it.
    std::uint32_t LongestPauseMs = 0;
    // How many holds since the port was opened the far end ended by itself:
    // 0 while nothing is known of its pace yet.
    std::uint32_t PausesEnded = 0;
    std::uint32_t OutQueue = 0; // bytes of the pending write not yet handed to the device
    std::uint32_t InQueue = 0;  // always 0: input is only scanned for XON/XOFF
};

// Flags of SerialPort::Purge.
inline constexpr unsigned kPurgeTxAbort = 0x0001;
inline constexpr unsigned kPurgeRxAbort = 0x0002;
inline constexpr unsigned kPurgeTxClear = 0x0004;
inline constexpr unsigned kPurgeRxClear = 0x0008;
inline constexpr unsigned kPurgeAll = kPurgeTxAbort | kPurgeRxAbort | kPurgeTxClear | kPurgeRxClear;

} // namespace platform
