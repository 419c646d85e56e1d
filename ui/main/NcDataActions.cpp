#include "ui/main/NcDataActions.h"

#include "platform/ui/ListBoxWidget.h"
#include "platform/ui/Notifications.h"
#include "platform/ui/TextConversion.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MainWindowIds.h"

#include <QAction>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include <string>
#include <vector>

namespace ui {

namespace {

// The local files among what is dragged, in the drag's order.
std::vector<std::string> DroppedFiles(const QMimeData* data) {
    std::vector<std::string> files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
            files.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    return files;
}

} // namespace

NcDataActions::NcDataActions(MainWindow& window) : QObject(&window), window_(window) {
    menu_ = new QMenu(&window);
    menu_->setObjectName(QStringLiteral("ncDataMenu"));
    open_ = AddAction(id::kOpen);
    view_ = AddAction(id::kView);
    saveAs_ = AddAction(id::kSaveAs);
    menu_->addSeparator();
    remove_ = AddAction(id::kRemove);

    // Ctrl+O and Ctrl+S wherever the focus is in the window; Delete only
    // on the list, where it cannot be meant for a text field.
    open_->setShortcut(QKeySequence::Open);
    saveAs_->setShortcut(QKeySequence::Save);
    window.addAction(open_);
    window.addAction(saveAs_);
    remove_->setShortcut(QKeySequence::Delete);
    remove_->setShortcutContext(Qt::WidgetShortcut);

    if (platform::ui::ListBoxWidget* list = window.NcDataList.Widget()) {
        list->addAction(remove_);
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& at) {
            UpdateEnabled();
            // A list's position is in its viewport's coordinates.
            menu_->popup(list->viewport()->mapToGlobal(at));
        });
        connect(list, &QListWidget::currentRowChanged, this, [this] { UpdateEnabled(); });
    }
    UpdateEnabled();

    // Files may be dropped on the window and on any control that takes
    // drops of its own (a text field would take the file's name as text).
    window.setAcceptDrops(true);
    window.installEventFilter(this);
    for (const auto& [entry, control] : window.Controls())
        if (control->acceptDrops())
            control->installEventFilter(this);
}

QAction* NcDataActions::AddAction(int buttonId) {
    // The button's own text: "Open...", "View", "Save as...", "Remove".
    QAction* action = menu_->addAction(platform::ui::ToQString(window_.ItemText(buttonId)));
    connect(action, &QAction::triggered, this,
            [this, buttonId] { window_.SendCommand(buttonId, platform::ui::BN_CLICKED); });
    return action;
}

void NcDataActions::UpdateEnabled() {
    const bool selected = window_.NcDataList.CurSel() >= 0;
    for (QAction* action : {view_, saveAs_, remove_})
        action->setEnabled(selected);
}

bool NcDataActions::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Taken as a copy only: a move would let the file manager delete
        // the operator's file once it was dropped.
        auto* drag = static_cast<QDropEvent*>(event);
        if (!(drag->possibleActions() & Qt::CopyAction) || DroppedFiles(drag->mimeData()).empty())
            break;
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const std::vector<std::string> files = DroppedFiles(drop->mimeData());
        if (!(drop->possibleActions() & Qt::CopyAction) || files.empty())
            break;
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        for (const std::string& file : files)
            window_.OpenNcFile(file);
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ui
