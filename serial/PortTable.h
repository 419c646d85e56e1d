#pragma once

#include "platform/GlobalBlock.h"
#include "platform/MessageTarget.h"
#include "platform/serial/Event.h"
#include "platform/serial/SerialPort.h"
#include "serial/BaudRates.h"
#include "serial/TransmitResult.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace serial {

struct TransmitJob;

// The one process-wide registry of the serial ports Velmora sends to, and of
// the job that may be running on each. Rows are addressed by index
// (0 .. Count()-1): the port list's item data, the progress window's
// PortIndex and the number in the row's cancel event name.
//
// Threads: every member is called on the user-interface thread. Each running
// job has one worker thread, which touches only its own row's OpenPort
// and RunningJob (atomics) and Result in the row set it was started in;
// what it reads of the row (its device, window, cancel event) is handed to
// it in its TransmitJob. Only Result is locked (the generation's
// ResultsLock, held for a copy); the UI thread never waits for a worker
// otherwise, and learns of a job's end from the worker's final
// WM_TX_PROGRESS.
class PortTable {
public:
    // One port and the job that may run on it.
    struct Row {
        std::string DisplayName;
        std::string PortName;
        platform::GlobalBlock JobBuffer; // staged job, owned by the table
        std::uint32_t JobSize = 0;       // staged size; 0 once started
        // The open port while the row's worker holds it; written by the worker.
        std::atomic<platform::SerialPort*> OpenPort{nullptr};
        platform::MessageTarget* NotifyWindow = nullptr;
        // The job the row's worker thread runs, null when there is none; set
        // by StartJob before the thread can run, cleared by the worker.
        std::atomic<const TransmitJob*> RunningJob{nullptr};
        // The device the row's port was discovered at: the row's jobs open
        // it, so a job never goes to another device that has (or takes) the
        // same port name.
        std::string DevicePath;
        // The device node's identity at discovery for a declared pty that
        // names no owner process ("" for every other row): a job refuses the
        // device when the node at the path is another one now.
        std::string DeviceIdentity;
        // How the row's last job ended; written by its worker under the
        // generation's ResultsLock just before the final report.
        TransmitResult Result;
    };

    // One generation of the rows, by index. Rebuild makes a new generation;
    // a worker keeps the generation it was started in alive and writes only
    // there, so a Rebuild while a job runs drops that job's row from the
    // table without pulling it from under the worker.
    struct Rows {
        explicit Rows(std::size_t count) : rows(count) {}

        std::size_t Size() const { return rows.size(); }
        Row& operator[](std::size_t index) { return rows[index]; }
        const Row& operator[](std::size_t index) const { return rows[index]; }

        mutable std::mutex ResultsLock;

    private:
        std::vector<Row> rows; // never resized: a Row holds atomics
    };

    // Builds the rows from a first discovery; BaudRate kLowBaudRate.
    PortTable();
    // Cancels every busy row and, if there was one, waits 1000 ms once so
    // that the workers can release their ports. Staged blocks are not
    // released one by one (they go with the table).
    virtual ~PortTable();
    PortTable(const PortTable&) = delete;
    PortTable& operator=(const PortTable&) = delete;

    // Drops every row, busy or not, and refills the table from discovery;
    // warnings, when given, gets the declarations that discovery left out.
    void Rebuild(std::vector<std::string>* warnings = nullptr);

    int Count() const { return static_cast<int>(rows_->Size()); }
    void GetPortNames(std::vector<std::string>& names) const;
    void GetDisplayNames(std::vector<std::string>& names) const;
    // "" for an index out of range.
    std::string GetPortName(int index) const;

    // Frees the row's staged block and stages buffer with size bytes (size
    // is cut to the block's size). A null buffer stages a new zero-filled
    // block of size bytes with a staged size of 0. Nothing for an index out
    // of range (the buffer is freed).
    void SetJobBuffer(int index, platform::GlobalBlock buffer, std::uint32_t size);
    // The window that will receive the reports of the row's next job. A job
    // that is already running keeps reporting to the window it started with.
    void SetNotifyWindow(int index, platform::MessageTarget* window);

    // Starts the row's staged job on a new worker thread: false, with nothing
    // changed, when the index is out of range, the row is busy or no thread
    // can be made.
    bool StartJob(int index);
    bool IsBusy(int index) const;
    // Sets the row's cancel event; returns at once.
    void CancelJob(int index);
    // How the row's last job ended (bytes sent, how), once its final report
    // has come; JobEnd::NotStarted before that and for an index out of range.
    TransmitResult LastResult(int index) const;
    // Cancels every busy row and frees every staged block.
    void CancelAll();

    // The current rows (for the windows and tests that read elements).
    const Rows& CurrentRows() const { return *rows_; }

    // Baud rate of every transmission: kLowBaudRate or kHighBaudRate by
    // machine model (job::BaudRateOf).
    std::atomic<std::int32_t> BaudRate{kLowBaudRate};

private:
    bool InRange(int index) const { return index >= 0 && index < Count(); }

    std::shared_ptr<Rows> rows_;
};

// The single static instance, built (with its first discovery) at the first
// call: the program's start-up calls it before the application starts, and a
// run that only answers --help never discovers (which may write the COM
// numbers of new devices).
PortTable& GetPortTable();

// The row's cancel event "__CANCEL_TX_COM__<index>__": named, manual-reset,
// not signalled when created; every call with one index reaches the same
// event while a handle to it is held.
platform::EventHandle OpenCancelEvent(int index);

} // namespace serial
