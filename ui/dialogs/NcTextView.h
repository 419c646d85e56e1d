#pragma once

#include <QListView>

#include <cstdint>
#include <string_view>

namespace ui {

// An NC text shown read-only, one row per line with its line number, over
// the text's own bytes: only where every 64th line starts is kept, and a
// line becomes a string only while it is painted, so that a text of millions
// of lines opens at once in a few kilobytes. Lines end at CR LF, CR or LF.
// Lines can be selected (click, Shift, Ctrl) and copied (Ctrl+C, as lines
// ending in CR LF); the current line is highlighted, and one line can be
// marked as the one the mouse points at in the picture.
class NcTextView : public QListView {
    Q_OBJECT
public:
    explicit NcTextView(QWidget* parent = nullptr);
    ~NcTextView() override;

    // The text to show; it must outlive this view (or the next SetText).
    void SetText(std::string_view text);
    std::int32_t LineCount() const;
    // The text of line (1 = first) without its line break; "" past the end.
    std::string_view Line(std::int32_t line) const;

    // The current line (1 = first; 0: none), and making one current: it is
    // selected and scrolled into view.
    std::int32_t CurrentLine() const;
    void SetCurrentLine(std::int32_t line);
    // Marks line as the one pointed at elsewhere and scrolls it into view;
    // 0 removes the mark.
    void MarkLine(std::int32_t line);
    std::int32_t MarkedLine() const { return marked_; }
    // The selected lines, each ending in CR LF, in text order.
    std::string SelectedText() const;
    void CopySelection() const;

signals:
    void CurrentLineChanged(std::int32_t line);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Lines;
    class Delegate;
    Lines* lines_;
    std::int32_t marked_ = 0;
};

} // namespace ui
