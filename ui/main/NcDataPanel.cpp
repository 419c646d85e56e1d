// The NC data list 1011 and the "NC Data Information" panel: items made from
// NC data files (the spool file, files opened by the operator), each with
// its NC text and the job fields it came with; selecting one shows its
// fields and sets the job up as a flat or a rotary job.

#include "ui/main/MainWindow.h"

#include "platform/FileBytes.h"

#include "job/DirectCommand.h"
#include "job/JobFields.h"
#include "job/NcDataFile.h"
#include "job/ViseRules.h"
#include "platform/LeadingNumber.h"
#include "platform/Paths.h"
#include "platform/WholeFileWrite.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Notifications.h"
#include "platform/ui/Pictures.h"
#include "platform/ui/StaticControl.h"
#include "settings/ProfileKeys.h"
#include "ui/dialogs/ViewNcDialog.h"
#include "ui/main/MainWindowIds.h"

#include <QTimer>

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

namespace ui {

namespace {

// The NC files of the usual CAM programs and of the spool first, every file
// second; a name saved without an extension gets ".nc".
constexpr char kNcFileFilter[] = "NC files (*.nc *.ngc *.tap *.gcode *.dat)|"
                                 "*.nc;*.ngc;*.tap;*.gcode;*.dat|All files (*)|*||";
constexpr char kSavedNcExtension[] = "nc";
// The second line says what a start of Velmora takes, as the fields come
// from its command line (or a CAM program's hand-over).
constexpr char kWrongParameters[] =
    "Wrong command parameter was given\r\n\r\nVelmora expects the five job fields in one "
    "argument, separated by single blanks (for example \"60x20 FT1 60 0 0\"), or the names of "
    "NC data files.";
// Far beyond any job the interpreter accepts (its point limit is reached
// long before), and small enough that reading it cannot exhaust memory.
constexpr std::uint64_t kMaxNcFileBytes = 256ull * 1024 * 1024;

platform::ui::FileDialogRequest NcFileRequest(bool save) {
    platform::ui::FileDialogRequest request;
    request.Save = save;
    request.Filter = kNcFileFilter;
    request.FileMustExist = true;
    request.AllowMultiSelect = true;
    if (save)
        request.DefaultExtension = kSavedNcExtension;
    return request;
}

} // namespace

void MainWindow::DeclareNcDataHandlers() {
    using platform::ui::BN_CLICKED;
    OnCommand(id::kNcDataList, platform::ui::LBN_SELCHANGE, [this] { OnNcDataSelected(); });
    OnCommand(id::kRemove, BN_CLICKED, [this] { OnRemoveNcData(); });
    OnCommand(id::kView, BN_CLICKED, [this] { OnViewNcData(); });
    OnCommand(id::kOpen, BN_CLICKED, [this] { OnOpenNcFile(); });
    OnCommand(id::kSaveAs, BN_CLICKED, [this] { OnSaveNcFile(); });
}

void MainWindow::EnableTransmitButton() { EnableItem(id::kTransmit, NcDataList.Count() > 0); }

bool MainWindow::AddNcFile(const std::string& path) {
    // A missing or unreadable file adds nothing, silently; a huge one, or a
    // spool file that another user put there, is refused unread.
    struct stat info {};
    std::string bytes;
    return !path.empty() && ReadNcFile(path, path == SpoolFile, bytes, info) &&
           AddNcItem(path, std::move(bytes), info);
}

bool MainWindow::AddNcItem(const std::string& path, std::string bytes, const struct stat& info) {
    // An empty file adds nothing, silently.
    if (bytes.empty())
        return false;
    // The item's text: the file's name, a size line and a date line.
    std::string text = job::NcFileDisplayName(path) + job::NcSizeLine(bytes.size()) +
                       job::NcDateLine(info.st_mtime);
    int position = NcDataList.AddItem(text, -1);
    if (position < 0)
        return false;
    // The item keeps the job fields as they are now, and the NC text without
    // the header line; messages about the text name the lines of the file,
    // header included.
    job::NcDataFile file = job::SplitNcDataFile(std::move(bytes));
    NcDataList.SetItemValue(
        position, NcDataItemValue(std::make_shared<const NcDataItem>(
                      NcDataItem{job::JoinJobParams(job::JobFields()), std::move(file.NcText),
                                 file.NcTextLine, path == SpoolFile ? "spool" : path})));
    ShowAddedItem(position);
    EnableTransmitButton();
    return true;
}

void MainWindow::ShowAddedItem(int position) {
    // The new item is shown (selecting from code sends no notification).
    NcDataList.SetCurSel(position);
    if (answeringOtherProgram_ == 0) {
        OnNcDataSelected();
        return;
    }
    // The other program learns at once that the job is in the list; a
    // question that showing it raises waits for the operator, not for the
    // other program. It is shown unless the operator chose another item, or
    // it left the list, meanwhile.
    const NcDataItemValue* added = NcDataList.ItemValue<NcDataItemValue>(position);
    QTimer::singleShot(0, this, [this, item = added ? *added : NcDataItemValue()] {
        const NcDataItemValue* selected =
            NcDataList.ItemValue<NcDataItemValue>(NcDataList.CurSel());
        if (!HasEnded() && item && selected && *selected == item)
            OnNcDataSelected();
    });
}

bool MainWindow::ReadNcFile(const std::string& path, bool spoolFile, std::string& bytes,
                            struct stat& info) {
    // The spool folder as the settings folder: in one that every user may
    // write to without the sticky bit anyone could put the job there.
    struct stat entry {};
    if (spoolFile && ::lstat(path.c_str(), &entry) == 0) {
        std::string folder = path.substr(0, path.find_last_of('/'));
        if (std::string problem = platform::FolderWriteProblem(folder.empty() ? "/" : folder);
            !problem.empty()) {
            MessageBox("The spool file " + path + " is not read: " + problem +
                           ".\r\n\r\nOnly a spool folder that other users cannot change "
                           "is trusted; set VELMORA_SPOOL_DIR to a folder of your own.",
                       platform::BoxButtons::Ok, platform::BoxIcon::Warning);
            return false;
        }
    }
    // A spool file is opened first and checked on what was opened: a file or
    // a link of another user is refused (a link of theirs would choose which
    // of our files goes to the machine).
    switch (platform::ReadRegularFile(path, bytes, kMaxNcFileBytes, spoolFile, info)) {
    case platform::RegularFileRead::Read:
        return true;
    case platform::RegularFileRead::Failed:
        return false;
    case platform::RegularFileRead::TooLarge:
        MessageBox("The NC data file " + path +
                       " is larger than 256 MB and is not read.\r\n\r\nNo engraving job is "
                       "that large: check that the CAM program wrote the right file.",
                   platform::BoxButtons::Ok, platform::BoxIcon::Warning);
        return false;
    case platform::RegularFileRead::NotTrusted:
        MessageBox("The spool file " + path +
                       " belongs to another user and is not read.\r\n\r\nOnly a spool file of "
                       "your own (or a link you made) is taken as a job; remove this one or ask "
                       "its owner to.",
                   platform::BoxButtons::Ok, platform::BoxIcon::Warning);
        return false;
    }
    return false;
}

void MainWindow::OnNcDataSelected() {
    ReadControls();
    int selected = NcDataList.CurSel();
    if (selected < 0) {
        ShowNoJob();
        return;
    }
    // Restored, not cleared: a question below may let another item be shown.
    struct Showing {
        bool& Flag;
        bool Before;
        ~Showing() { Flag = Before; }
    } showing{selectingJob_, std::exchange(selectingJob_, true)};
    // Five fields, or the message and nothing changes. An item without
    // JobParams is treated as one with no fields.
    const NcDataItem* item = NcDataItemAt(selected);
    job::JobFieldArray fields;
    if (!item || !job::SplitJobParams(item->JobParams, fields)) {
        MessageBox(kWrongParameters, platform::BoxButtons::Ok, platform::BoxIcon::None);
        return;
    }
    InfoText = job::NcInfoText(fields);
    const bool rotary = job::IsRotaryJob(fields);
    PresetType = rotary ? 1 : 0;
    if (rotary)
        SetUpRotaryJob(platform::LeadingDouble(fields[2]), platform::LeadingDouble(fields[4]));
    else
        SetUpFlatJob();
    // The fields on screen, the presets of the job's family, and the
    // method's rules applied again.
    WriteControls();
    FillPresetList(PresetType);
    if (MethodIndex != 0)
        OnMethodCutting();
    else
        OnMethodEngraving();
}

void MainWindow::ShowVisePicture(int control, int bitmap) {
    if (auto* label = ControlAs<platform::ui::StaticControl>(control))
        label->SetPicture(platform::ui::LoadPicture(bitmap, label->size()));
}

void MainWindow::SetUpRotaryJob(double ringSize, double ringDiameter) {
    // The "Rotary" vise with the ring the job fields give, no measurement;
    // only the two ring vises are offered.
    ViseIndex = job::kViseRotary;
    RingSize = ringSize;
    RingDiameter = ringDiameter;
    MeasureIndex = job::kMeasureNone;
    ShowVisePicture(id::kCuttingPicture, 145);
    ShowVisePicture(id::kFlatPicture, 146);
    ShowVisePicture(id::kRotaryPicture, 137);
    ShowVisePicture(id::kInsidePicture, 149);
    ShowJobVises(true);
    // The machine gets the ring vise of the last rotary job sent.
    if (PortList.CurSel() >= 0 && !jobHandedOver_) {
        SendDirectCommand(job::RingViseCommandFor(settings::ReadInt(settings::kRingMode)));
    }
}

void MainWindow::SetUpFlatJob() {
    // No ring and no vise chosen yet, the measurement of the last flat job
    // sent; the "Flat" and "Cutting" vises are offered.
    RingSize = 0.0;
    RingDiameter = 0.0;
    ViseIndex = job::kNone;
    MeasureIndex = settings::ReadInt(settings::kSlope);
    ShowVisePicture(id::kCuttingPicture, 138);
    ShowVisePicture(id::kFlatPicture, 146);
    ShowVisePicture(id::kRotaryPicture, 144);
    ShowVisePicture(id::kInsidePicture, 150);
    ShowJobVises(false);
    // A model with a flat vise is told to use it.
    if (job::FlatViseOnSelect(settings::ReadInt(settings::kMachineType)) &&
        PortList.CurSel() >= 0 && !jobHandedOver_)
        SendDirectCommand(job::kViseFlatAnyCommand);
}

void MainWindow::ShowNoJob() {
    // Nothing describes a job any more: no information, no ring, no vise
    // chosen, and the vise group as the model offers it with the pictures
    // of the start. The machine is told nothing.
    InfoText.clear();
    RingSize = 0.0;
    RingDiameter = 0.0;
    ViseIndex = job::kNone;
    ShowVisePicture(id::kFlatPicture, 139);
    ShowVisePicture(id::kCuttingPicture, 138);
    ShowVisePicture(id::kRotaryPicture, 137);
    ShowVisePicture(id::kInsidePicture, 149);
    for (int vise :
         {id::kFlatPicture, id::kViseFlatRadio, id::kCuttingPicture, id::kViseCuttingRadio,
          id::kRotaryPicture, id::kViseRotaryRadio, id::kInsidePicture, id::kViseInsideRadio})
        ShowOption(vise, true);
    WriteControls();
    ApplyModelLayout();
}

const NcDataItem* MainWindow::NcDataItemAt(int position) const {
    const NcDataItemValue* value = NcDataList.ItemValue<NcDataItemValue>(position);
    return value ? value->get() : nullptr;
}

void MainWindow::RemoveNcDataItem(int position) {
    NcDataList.RemoveItem(position);
    NcDataList.SetCurSel(-1);
}

void MainWindow::OnRemoveNcData() {
    int selected = NcDataList.CurSel();
    if (selected < 0)
        return;
    RemoveNcDataItem(selected);
    OnNcDataSelected();
    EnableTransmitButton();
}

void MainWindow::OnViewNcData() {
    ViewNcDialog view;
    int selected = NcDataList.CurSel();
    if (selected >= 0) {
        const NcDataItem* item = NcDataItemAt(selected);
        if (item)
            view.NcText = item->NcText;
        // The picture shows the job as "7. Transmit" would build it now.
        ReadControls();
        view.Settings = CurrentJobSettings();
        job::JobFieldArray fields;
        if (item && job::SplitJobParams(item->JobParams, fields))
            view.SizeField = fields[0];
    }
    view.DoModal();
}

void MainWindow::OnOpenNcFile() {
    // Every file the operator chose, in the dialog's order, each with its own
    // header line; a cancelled dialog chooses none.
    for (const std::string& path : platform::ui::RunFileDialogForFiles(NcFileRequest(false)))
        OpenNcFile(path);
}

bool MainWindow::OpenNcFile(const std::string& path) {
    // Only a regular file is read, as the read checks on the file it opened
    // (without waiting on a FIFO): a FIFO or a device (a dropped /dev/zero)
    // would never end. Read once: the job fields of its header and the item
    // come from the same bytes.
    struct stat info {};
    std::string bytes;
    if (!ReadNcFile(path, path == SpoolFile, bytes, info))
        return false;
    if (!bytes.empty() && bytes[0] == '^') {
        std::size_t end = bytes.find_first_of("\r\n", 1);
        job::ParseJobFields(std::string_view(bytes).substr(
            1, end == std::string::npos ? std::string::npos : end - 1));
    }
    return AddNcItem(path, std::move(bytes), info);
}

void MainWindow::OnSaveNcFile() {
    int selected = NcDataList.CurSel();
    if (selected < 0)
        return;
    std::optional<std::string> path = platform::ui::RunFileDialog(NcFileRequest(true));
    if (!path)
        return;
    ReadControls();
    const NcDataItem* item = NcDataItemAt(selected);
    std::string content = job::NcDataHeaderLine(item ? item->JobParams : std::string());
    if (item)
        content += item->NcText;
    // Whole or not at all: a full disk or a folder without rights leaves the
    // earlier file as it was, and the operator is told.
    std::string problem = platform::WriteWholeFile(*path, content);
    if (!problem.empty())
        MessageBox("Velmora could not save the NC data to " + problem +
                       ". Any earlier file there is unchanged.",
                   platform::BoxButtons::Ok, platform::BoxIcon::Warning);
}

} // namespace ui
