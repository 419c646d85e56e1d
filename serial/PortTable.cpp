/*
 * Keeps the rows of discovered ports and starts, cancels and reports the transmissions on them.
 * Rebuild fills a new row set from discovery; SetJobBuffer and SetNotifyWindow prepare a row, and
 * StartJob copies what they left there into a TransmitJob for a detached worker thread. The worker
 * shares the row set through a shared pointer, so the set outlives a Rebuild. Control flows back
 * through the row's atomics, its locked Result and a named cancel event.
 */
#include "serial/PortTable.h"

#include "platform/serial/NamedEvents.h"
#include "serial/DiscoverPorts.h"
#include "serial/DisplayName.h"
#include "serial/TransmitJob.h"
#include "serial/TransmitWorker.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>

namespace serial {

namespace {

// Time the destructor gives running workers to release their ports.
constexpr std::chrono::milliseconds kExitGrace{1000};

} // namespace

PortTable::PortTable() : rows_(std::make_shared<Rows>(0)) { Rebuild(); }

PortTable::~PortTable() {
    bool anyBusy = false;
    for (int index = 0; index < Count(); ++index) {
        if (IsBusy(index)) {
            CancelJob(index);
            anyBusy = true;
        }
    }
    // The workers are detached and cannot be joined, so one fixed sleep serves them together,
    // however many were cancelled.
    if (anyBusy)
        std::this_thread::sleep_for(kExitGrace);
}

void PortTable::Rebuild(std::vector<std::string>* warnings) {
    std::vector<unsigned> numbers;
    std::vector<std::string> descriptions;
    std::vector<std::string> devicePaths;
    std::vector<std::string> identities;
    // The loop below runs over numbers, so clearing it makes a failed discovery an empty table.
    if (!DiscoverPorts(numbers, descriptions, devicePaths, warnings, &identities))
        numbers.clear();
    // Rows hold atomics and cannot be moved, so the set gets its final size here and is filled in
    // place; rows_ changes only once the set is complete.
    auto rows = std::make_shared<Rows>(numbers.size());
    int adapterCounter = 0;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        Row& row = (*rows)[i];
        row.PortName = "COM" + std::to_string(numbers[i]);
        row.DevicePath = devicePaths[i];
        row.DeviceIdentity = identities[i];
        row.DisplayName = MakeDisplayName(numbers[i], descriptions[i], adapterCounter);
    }
    rows_ = std::move(rows);
}

void PortTable::GetPortNames(std::vector<std::string>& names) const {
    for (std::size_t i = 0; i < rows_->Size(); ++i)
        names.push_back((*rows_)[i].PortName);
}

void PortTable::GetDisplayNames(std::vector<std::string>& names) const {
    for (std::size_t i = 0; i < rows_->Size(); ++i)
        names.push_back((*rows_)[i].DisplayName);
}

std::string PortTable::GetPortName(int index) const {
    return InRange(index) ? (*rows_)[index].PortName : std::string();
}

void PortTable::SetJobBuffer(int index, platform::GlobalBlock buffer, std::uint32_t size) {
    if (!InRange(index))
        return;
    Row& row = (*rows_)[index];
    if (buffer.IsNull()) {
        row.JobBuffer = platform::GlobalBlock(size);
        row.JobSize = 0;
        return;
    }
    // A size beyond the block would make StartJob copy bytes that are not
    // there.
    std::uint32_t blockSize =
        static_cast<std::uint32_t>(std::min<std::size_t>(buffer.Size(), UINT32_MAX));
    row.JobBuffer = std::move(buffer);
    // Staging 500 bytes from a block of 300 records 300.
    row.JobSize = std::min(size, blockSize);
}

void PortTable::SetNotifyWindow(int index, platform::MessageTarget* window) {
    if (InRange(index))
        (*rows_)[index].NotifyWindow = window;
}

bool PortTable::StartJob(int index) {
    if (!InRange(index) || IsBusy(index))
        return false;
    Row& row = (*rows_)[index];
    auto job = std::make_unique<TransmitJob>();
    job->Table = this;
    job->PortIndex = index;
    job->Length = row.JobSize;
    // The worker gets its own copy, so staging another block or CancelAll freeing this one cannot
    // disturb a running job.
    job->Buffer = platform::GlobalBlock(job->Length);
    const platform::GlobalBlock& staged = row.JobBuffer;
    if (job->Length > 0 && !staged.IsNull())
        std::memcpy(job->Buffer.Data(), staged.Data(), job->Length);
    job->Rows = rows_;
    job->NotifyWindow = row.NotifyWindow;
    job->BaudRate = BaudRate;
    job->CancelEvent = OpenCancelEvent(index);
    // Must come before the thread starts: a reset after that could wipe out a cancel meant for
    // this job.
    if (job->CancelEvent)
        job->CancelEvent->Reset();

    // The row is marked busy before the thread exists, so that a worker that
    // ends at once cannot have its clearing overwritten.
    TransmitJob* handedOver = job.get();
    row.RunningJob.store(handedOver);
    try {
        std::thread(TransmitWorker, handedOver).detach();
    } catch (const std::system_error&) {
        row.RunningJob.store(nullptr);
        return false;
    }
    // Released only once the thread exists; after a failed start the unique_ptr still frees the
    // job.
    job.release(); // the worker owns it now
    // The staged bytes stay in the row, but with size 0 another StartJob without new staging sends
    // nothing.
    row.JobSize = 0;
    return true;
}

bool PortTable::IsBusy(int index) const {
    if (!InRange(index))
        return false;
    const Row& row = (*rows_)[index];
    // OpenPort is null until the worker has opened the port, and stays null when opening fails;
    // RunningJob covers those stretches of the run.
    return row.OpenPort.load() != nullptr || row.RunningJob.load() != nullptr;
}

void PortTable::CancelJob(int index) {
    if (!InRange(index))
        return;
    // Opening by name reaches the event the running job already holds, so setting it here wakes
    // that worker.
    if (platform::EventHandle cancel = OpenCancelEvent(index))
        cancel->Set();
}

TransmitResult PortTable::LastResult(int index) const {
    if (!InRange(index))
        return {};
    // Result is a plain struct that the worker writes under the same lock; the copy is made before
    // guard lets go.
    std::lock_guard guard(rows_->ResultsLock);
    return (*rows_)[index].Result;
}

void PortTable::CancelAll() {
    for (int index = 0; index < Count(); ++index) {
        if (IsBusy(index))
            CancelJob(index);
        // Staged blocks are freed on idle rows too; a running worker sends from its own copy.
        platform::GlobalBlock& staged = (*rows_)[index].JobBuffer;
        if (!staged.IsNull())
            staged.Free();
    }
}

PortTable& GetPortTable() {
    static PortTable table;
    return table;
}

platform::EventHandle OpenCancelEvent(int index) {
    return platform::CreateNamedEvent("__CANCEL_TX_COM__" + std::to_string(index) + "__", false);
}

} // namespace serial
