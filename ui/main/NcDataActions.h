#pragma once

#include <QObject>

class QAction;
class QMenu;

namespace ui {

class MainWindow;

// The NC data list's actions where a desktop user looks for them: a context
// menu on the list ("Open...", "View", "Save as...", "Remove"; the last
// three only with a selected item), the window's shortcuts Ctrl+O and
// Ctrl+S, Delete on the list, and NC files dropped anywhere on the window.
// Each action is the click of its button (1022, 1013, 1025, 1012), so the
// buttons' handlers do the work; a dropped file is added as "Open..." adds
// a chosen one. Made once the window's controls exist; a child of the
// window. User-interface thread only.
class NcDataActions : public QObject {
    Q_OBJECT
public:
    explicit NcDataActions(MainWindow& window);

    QMenu* Menu() const { return menu_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* AddAction(int buttonId);
    void UpdateEnabled();

    MainWindow& window_;
    QMenu* menu_ = nullptr;
    QAction* open_ = nullptr;
    QAction* view_ = nullptr;
    QAction* saveAs_ = nullptr;
    QAction* remove_ = nullptr;
};

} // namespace ui
