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
    if (anyBusy)
        std::this_thread::sleep_for(kExitGrace);
}

void PortTable::Rebuild(std::vector<std::string>* warnings) {
    std::vector<unsigned> numbers;
    std::vector<std::string> descriptions;
    std::vector<std::string> devicePaths;
    std::vector<std::string> identities;
    if (!DiscoverPorts(numbers, descriptions, devicePaths, warnings, &identities))
        numbers.clear();
    auto rows = std::make_shared<Rows>(numbers.size());
    int adapterCounter = 0;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        rows->PortNames[i] = "COM" + std::to_string(numbers[i]);
        rows->DevicePaths[i] = devicePaths[i];
        rows->DeviceIdentities[i] = identities[i];
        rows->DisplayNames[i] = MakeDisplayName(numbers[i], descriptions[i], adapterCounter);
    }
    rows_ = std::move(rows);
}

void PortTable::GetPortNames(std::vector<std::string>& names) const {
    names.insert(names.end(), rows_->PortNames.begin(), rows_->PortNames.end());
}

void PortTable::GetDisplayNames(std::vector<std::string>& names) const {
    names.insert(names.end(), rows_->DisplayNames.begin(), rows_->DisplayNames.end());
}

std::string PortTable::GetPortName(int index) const {
    return InRange(index) ? rows_->PortNames[index] : std::string();
}

void PortTable::SetJobBuffer(int index, platform::GlobalBlock buffer, std::uint32_t size) {
    if (!InRange(index))
        return;
    Rows& rows = *rows_;
    if (buffer.IsNull()) {
        rows.JobBuffers[index] = platform::GlobalBlock(size);
        rows.JobSizes[index] = 0;
        return;
    }
    // A size beyond the block would make StartJob copy bytes that are not
    // there.
    std::uint32_t blockSize =
        static_cast<std::uint32_t>(std::min<std::size_t>(buffer.Size(), UINT32_MAX));
    rows.JobBuffers[index] = std::move(buffer);
    rows.JobSizes[index] = std::min(size, blockSize);
}

void PortTable::SetNotifyWindow(int index, platform::MessageTarget* window) {
    if (InRange(index))
        rows_->NotifyWindows[index] = window;
}

bool PortTable::StartJob(int index) {
    if (!InRange(index) || IsBusy(index))
        return false;
    Rows& rows = *rows_;
    auto job = std::make_unique<TransmitJob>();
    job->Table = this;
    job->PortIndex = index;
    job->Length = rows.JobSizes[index];
    job->Buffer = platform::GlobalBlock(job->Length);
    const platform::GlobalBlock& staged = rows.JobBuffers[index];
    if (job->Length > 0 && !staged.IsNull())
        std::memcpy(job->Buffer.Data(), staged.Data(), job->Length);
    job->Rows = rows_;
    job->NotifyWindow = rows.NotifyWindows[index];
    job->BaudRate = BaudRate;
    job->CancelEvent = OpenCancelEvent(index);
    if (job->CancelEvent)
        job->CancelEvent->Reset();

    // The row is marked busy before the thread exists, so that a worker that
    // ends at once cannot have its clearing overwritten.
    TransmitJob* handedOver = job.get();
    rows.ThreadHandles[index].store(handedOver);
    try {
        std::thread(TransmitWorker, handedOver).detach();
    } catch (const std::system_error&) {
        rows.ThreadHandles[index].store(nullptr);
        return false;
    }
    job.release(); // the worker owns it now
    rows.JobSizes[index] = 0;
    return true;
}

bool PortTable::IsBusy(int index) const {
    if (!InRange(index))
        return false;
    const Rows& rows = *rows_;
    return rows.PortHandles[index].load() != nullptr || rows.ThreadHandles[index].load() != nullptr;
}

void PortTable::CancelJob(int index) {
    if (!InRange(index))
        return;
    if (platform::EventHandle cancel = OpenCancelEvent(index))
        cancel->Set();
}

TransmitResult PortTable::LastResult(int index) const {
    if (!InRange(index))
        return {};
    std::lock_guard guard(rows_->ResultsLock);
    return rows_->Results[index];
}

void PortTable::CancelAll() {
    for (int index = 0; index < Count(); ++index) {
        if (IsBusy(index))
            CancelJob(index);
        if (!rows_->JobBuffers[index].IsNull())
            rows_->JobBuffers[index].Free();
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
