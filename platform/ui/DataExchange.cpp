/*
 * Carries values between a dialog's controls and its fields, one way per pass as saving_ says, so
 * that one list of calls serves both loading and storing. Dialog::UpdateData makes the object,
 * lets DoDataExchange call these methods and then asks whether the pass failed. A failure does not
 * stop the pass: the fields after it are still exchanged.
 */
#include "platform/ui/DataExchange.h"

#include "platform/LeadingNumber.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TextConversion.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>

namespace platform::ui {

void DataExchange::Check(int id, int& value) {
    if (saving_)
        value = dialog_.IsButtonChecked(id);
    else
        dialog_.CheckButton(id, value);
}

// With buttons 10, 11 and 12 in the group and 11 checked, saving gives 1. Writing sets each button
// in turn, so -1 or a value past the end clears the whole group.
void DataExchange::Radio(int firstId, int& value) {
    std::vector<int> group = dialog_.RadioGroup(firstId);
    if (saving_) {
        value = -1;
        for (std::size_t i = 0; i < group.size(); ++i)
            if (dialog_.IsButtonChecked(group[i])) {
                value = static_cast<int>(i);
                break;
            }
        return;
    }
    for (std::size_t i = 0; i < group.size(); ++i)
        dialog_.CheckButton(group[i], static_cast<int>(i) == value ? 1 : 0);
}

void DataExchange::Text(int id, std::string& value) {
    if (saving_)
        value = dialog_.ItemText(id);
    else
        dialog_.SetItemText(id, value);
}

// A control that is neither a combo box nor a list leaves value untouched in both directions.
void DataExchange::ComboIndex(int id, int& value) {
    QWidget* widget = dialog_.Control(id);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        if (saving_)
            value = combo->currentIndex();
        else
            combo->setCurrentIndex(value >= 0 && value < combo->count() ? value : -1);
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        if (saving_)
            value = list->currentRow();
        else
            list->setCurrentRow(value >= 0 && value < list->count() ? value : -1);
    }
}

void DataExchange::Double(int id, double& value) {
    if (!saving_) {
        // Up to 15 significant digits, '.' as the decimal point.
        dialog_.SetItemText(id, ToStdString(QString::number(value, 'g', 15)));
        return;
    }
    // Read without regard to the locale: the decimal point is always '.'.
    std::string text = dialog_.ItemText(id);
    // The number may be followed by blanks and nothing else. If the number in "12.5 " is 4 long,
    // rest moves on to 5, the text's size, and it is taken; "12.5x" stops at 4 of 5 and fails. The
    // field keeps its old value on failure.
    std::size_t length = platform::LeadingDoubleLength(text);
    std::size_t rest = length;
    while (rest < text.size() && (text[rest] == ' ' || text[rest] == '\t'))
        ++rest;
    if (length == 0 || rest != text.size()) {
        Fail(id, "Please enter a number.");
        return;
    }
    value = platform::LeadingDouble(text);
}

void DataExchange::Fail(int id, const char* message) {
    // Nothing resets this, so one bad field fails the pass even when later ones convert.
    failed_ = true;
    dialog_.MessageBox(message, platform::BoxButtons::Ok, platform::BoxIcon::Warning);
    if (QWidget* widget = dialog_.Control(id))
        widget->setFocus(Qt::OtherFocusReason);
}

} // namespace platform::ui
