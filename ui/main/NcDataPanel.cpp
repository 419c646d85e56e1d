// The NC data list 1011 and the "NC Data Information" panel: items made from
// NC data files (the spool file, files opened by the operator), each with
// its NC text and the job fields it came with; selecting one shows its
// fields and sets the job up as a flat or a rotary job.

#include "ui/main/MainWindow.h"

#include "platform/FileBytes.h"

#include "job/DirectCommand.h"
#include "job/JobFields.h"
#include "job/NcDataFile.h"
#include "platform/LeadingNumber.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Notifications.h"
#include "platform/ui/Pictures.h"
#include "platform/ui/StaticControl.h"
#include "settings/ProfileKeys.h"
#include "ui/dialogs/ViewNcDialog.h"
#include "ui/main/MainWindowIds.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace ui {

namespace {

constexpr char kNcFileFilter[] = "NC Data Files(*.dat)|*.dat|All Files(*.*)|*.*||";
constexpr char kWrongParameters[] = "Wrong command parameter was given";
// Far beyond any job the interpreter accepts (its point limit is reached
// long before), and small enough that reading it cannot exhaust memory.
constexpr std::uint64_t kMaxNcFileBytes = 256ull * 1024 * 1024;

platform::ui::FileDialogRequest NcFileRequest(bool save) {
    platform::ui::FileDialogRequest request;
    request.Save = save;
    request.Filter = kNcFileFilter;
    request.FileMustExist = true;
    request.AllowMultiSelect = true;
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
    // The item keeps the job fields as they are now...
    NcDataList.SetItemUserData(position, reinterpret_cast<std::intptr_t>(NcDataOwned.NewJobParams(
                                             job::JoinJobParams(app::JobFields()))));
    // ...and the NC text without the header line; messages about the text
    // name the lines of the file, header included.
    job::NcDataFile file = job::SplitNcDataFile(std::move(bytes));
    const std::string& ncText = file.NcText;
    platform::GlobalBlock* block =
        NcDataOwned.NewNcText(ncText.size(), file.NcTextLine, path == SpoolFile ? "spool" : path);
    if (!ncText.empty())
        std::copy(ncText.begin(), ncText.end(), block->Data());
    NcDataList.SetItemBuffer(position, block);
    // The new item is shown (selecting from code sends no notification).
    NcDataList.SetCurSel(position);
    OnNcDataSelected();
    EnableTransmitButton();
    return true;
}

bool MainWindow::ReadNcFile(const std::string& path, bool spoolFile, std::string& bytes,
                            struct stat& info) {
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
                       "your own is taken as a job; remove this one or ask its owner to.",
                   platform::BoxButtons::Ok, platform::BoxIcon::Warning);
        return false;
    }
    return false;
}

void MainWindow::OnNcDataSelected() {
    ReadControls();
    int selected = NcDataList.CurSel();
    if (selected < 0)
        return;
    // Five fields, or the message and nothing changes. An item without
    // JobParams is treated as one with no fields.
    const auto* params = reinterpret_cast<const std::string*>(NcDataList.GetItemUserData(selected));
    app::JobFieldArray fields;
    if (!params || !job::SplitJobParams(*params, fields)) {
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
    ViseIndex = 2;
    RingSize = ringSize;
    RingDiameter = ringDiameter;
    MeasureIndex = 0;
    ShowVisePicture(id::kCuttingPicture, 145);
    ShowVisePicture(id::kFlatPicture, 146);
    ShowVisePicture(id::kRotaryPicture, 137);
    ShowVisePicture(id::kInsidePicture, 149);
    for (int hidden :
         {id::kFlatPicture, id::kViseFlatRadio, id::kCuttingPicture, id::kViseCuttingRadio})
        ShowItem(hidden, false);
    for (int shown :
         {id::kRotaryPicture, id::kViseRotaryRadio, id::kInsidePicture, id::kViseInsideRadio})
        ShowItem(shown, true);
    // The machine gets the ring vise of the last rotary job sent.
    if (PortList.CurSel() >= 0 && !jobHandedOver_) {
        int ringMode = settings::ReadInt(settings::kRingMode);
        SendDirectCommand(ringMode == 0   ? job::kViseRotaryCommand
                          : ringMode == 1 ? job::kViseInsideCommand
                                          : "");
    }
}

void MainWindow::SetUpFlatJob() {
    // No ring and no vise chosen yet, the measurement of the last flat job
    // sent; the "Flat" and "Cutting" vises are offered.
    RingSize = 0.0;
    RingDiameter = 0.0;
    ViseIndex = -1;
    MeasureIndex = settings::ReadInt(settings::kSlope);
    ShowVisePicture(id::kCuttingPicture, 138);
    ShowVisePicture(id::kFlatPicture, 146);
    ShowVisePicture(id::kRotaryPicture, 144);
    ShowVisePicture(id::kInsidePicture, 150);
    // The cutting vise holds flat work too: its button (below the visible
    // area) stays in the vise group, so the arrow keys reach it.
    for (int shown :
         {id::kFlatPicture, id::kViseFlatRadio, id::kCuttingPicture, id::kViseCuttingRadio})
        ShowItem(shown, true);
    for (int hidden :
         {id::kRotaryPicture, id::kViseRotaryRadio, id::kInsidePicture, id::kViseInsideRadio})
        ShowItem(hidden, false);
    // A model with a flat vise is told to use it.
    int model = settings::ReadInt(settings::kMachineType);
    bool hasFlatVise = model >= 0 && model <= 6 && model != 3;
    if (hasFlatVise && PortList.CurSel() >= 0 && !jobHandedOver_)
        SendDirectCommand(job::kViseFlatAnyCommand);
}

void MainWindow::RemoveNcDataItem(int position) {
    NcDataOwned.Release(reinterpret_cast<const void*>(NcDataList.GetItemUserData(position)),
                        NcDataList.GetItemBuffer(position));
    NcDataList.RemoveItem(position);
    NcDataList.SetCurSel(-1);
}

void MainWindow::OnRemoveNcData() {
    int selected = NcDataList.CurSel();
    if (selected < 0)
        return;
    RemoveNcDataItem(selected);
    EnableTransmitButton();
}

void MainWindow::OnViewNcData() {
    ViewNcDialog view;
    int selected = NcDataList.CurSel();
    if (selected >= 0) {
        if (const auto* block =
                static_cast<const platform::GlobalBlock*>(NcDataList.GetItemBuffer(selected)))
            view.NcText.assign(block->Data(), block->Size());
        // The picture shows the job as "7. Transmit" would build it now.
        ReadControls();
        view.Settings = CurrentJobSettings();
        app::JobFieldArray fields;
        const auto* params =
            reinterpret_cast<const std::string*>(NcDataList.GetItemUserData(selected));
        if (params && job::SplitJobParams(*params, fields))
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
    // Only a regular file is read: a FIFO or a device (a dropped /dev/zero)
    // would never end.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // Read once: the job fields of its header and the item come from the
    // same bytes.
    std::string bytes;
    if (!ReadNcFile(path, path == SpoolFile, bytes, info))
        return false;
    if (!bytes.empty() && bytes[0] == '^') {
        std::size_t end = bytes.find_first_of("\r\n", 1);
        app::ParseJobFields(std::string_view(bytes).substr(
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
    const auto* params = reinterpret_cast<const std::string*>(NcDataList.GetItemUserData(selected));
    std::string content = job::NcDataHeaderLine(params ? *params : std::string());
    if (const auto* block =
            static_cast<const platform::GlobalBlock*>(NcDataList.GetItemBuffer(selected)))
        content.append(block->Data(), block->Size());
    // A file that cannot be created is not written, and nothing is said.
    std::FILE* out = std::fopen(path->c_str(), "wb");
    if (!out)
        return;
    std::fwrite(content.data(), 1, content.size(), out);
    std::fclose(out);
}

} // namespace ui
