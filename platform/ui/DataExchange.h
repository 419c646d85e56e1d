#pragma once

#include <string>

namespace platform::ui {

class Dialog;

// One pass of a dialog's field exchange: when saving the controls' states
// go into the fields (read-all), otherwise the fields go into the controls
// (write-all). A failed conversion (a number field holding text) shows the
// request for a number, puts the focus on the control and fails the pass.
class DataExchange {
public:
    DataExchange(Dialog& dialog, bool saving) : dialog_(dialog), saving_(saving) {}

    bool Failed() const { return failed_; }
    Dialog& Window() { return dialog_; }

    // Check box: 0 or 1.
    void Check(int id, int& value);
    // Radio group starting at firstId: position of the checked button among
    // the group's radio buttons in template order, -1 for none.
    void Radio(int firstId, int& value);
    // Window text.
    void Text(int id, std::string& value);
    // Selection index of a combo box or list box, -1 for none (and for a
    // value beyond the list when writing).
    void ComboIndex(int id, int& value);
    // Decimal number with up to 15 significant digits.
    void Double(int id, double& value);

    // Attaches a control class object (with IsAttached and Attach(QWidget*))
    // to the control with that id on the first pass; later passes leave it.
    // Defined in Dialog.h.
    template <typename Member> void Control(int id, Member& member);

private:
    void Fail(int id, const char* message);
    Dialog& dialog_;
    bool saving_;
    bool failed_ = false;
};

} // namespace platform::ui
