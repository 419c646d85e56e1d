// The check at "7. Transmit": a job that leaves its plate or overlaps
// around its ring is not refused, but sent only when the operator says so;
// and the job log's record of the job as it starts.

#include "ui/main/MainWindow.h"

#include "job/JobLog.h"
#include "job/NcDataFile.h"
#include "preview/JobCheck.h"
#include "serial/PortTable.h"

#include <cstdio>
#include <string_view>
#include <utility>

namespace ui {

namespace {

constexpr char kSendAnyway[] = "Send it anyway?";

// The question: one line per finding (at most three), then the question.
std::string CheckQuestion(const preview::JobCheck& check) {
    std::string text;
    for (const std::string& sentence : check.Sentences())
        text += sentence + "\r\n";
    return text + "\r\n" + kSendAnyway;
}

} // namespace

job::JobLogEntry MainWindow::JobLogEntryAtStart(const job::JobSettings& settings, int item,
                                                int row) {
    job::JobLogEntry entry;
    entry.Started = job::JobLogTimeNow();
    entry.Program = "velmora";
    serial::PortTable& table = serial::GetPortTable();
    entry.Port = table.GetPortName(row);
    const serial::PortTable::Rows& rows = table.CurrentRows();
    if (row >= 0 && static_cast<std::size_t>(row) < rows.Size())
        entry.Device = rows[static_cast<std::size_t>(row)].DevicePath;
    entry.SetSettings(settings);
    const NcDataItem* ncData = NcDataItemAt(item);
    entry.SetSource(ncData ? ncData->Source : std::string(),
                    ncData ? std::string_view(ncData->NcText) : std::string_view());
    return entry;
}

preview::JobCheck MainWindow::CheckBeforeBuild(const job::JobSettings& settings, int item) const {
    const NcDataItem* ncData = NcDataItemAt(item);
    job::JobFieldArray fields;
    if (!ncData || !job::SplitJobParams(ncData->JobParams, fields))
        return {};
    return preview::CheckJob(settings, ncData->NcText, fields[0], ncData->FirstLine);
}

bool MainWindow::SendDespiteCheck(const preview::JobCheck& check, job::JobLogEntry entry,
                                  std::size_t jobBytes) {
    if (check.Passed())
        return true;
    platform::MessageBoxRequest question{CheckQuestion(check), platform::ApplicationTitle(),
                                         platform::BoxButtons::YesNo, platform::BoxIcon::Question};
    question.DefaultAnswer = platform::kIdNo;
    if (platform::ShowMessageBox(question) == platform::kIdYes)
        return true;
    std::string problem;
    if (!job::AppendJobRefusal(std::move(entry), jobBytes, problem))
        std::fprintf(stderr, "velmora: %s\n", problem.c_str());
    return false;
}

} // namespace ui
