/*
 * Builds a modal dialog with an hour and a minute field and hands the confirmed time to a
 * callback. The fields limit what can be typed, but the ranges are checked on confirmation: a bad
 * entry shows the error line and leaves the dialog open, a good one goes to pop, which ends it.
 * Cancelling ends it without pop, so the callback gets nothing.
 */
#include "ui/dialogs/orvel_time_picker.h"

#include "ui/dialogs/orvel_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A field of one or two digits, filled with `value` in two.
QLineEdit *timeField(QWidget *parent, const QString &name, int value)
{
    // Padded with zeros to two digits: 7 shows as 07.
    auto *field = new QLineEdit(u"%1"_s.arg(value, 2, 10, QChar(u'0')), parent);
    field->setObjectName(name);
    // The pattern lets an empty field and numbers such as 99 through, so the range is left to
    // fieldValue.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d{0,2}"_s), field));
    field->setAlignment(Qt::AlignCenter);
    return field;
}

// The field's number when it is one within 0..`highest`.
std::optional<int> fieldValue(const QLineEdit *field, int highest)
{
    // toInt reports failure on an empty text, which keeps a cleared field from counting as 0; 24
    // against a highest of 23 gives none as well.
    bool isNumber = false;
    const int value = field->text().toInt(&isNumber);
    if (!isNumber || value < 0 || value > highest)
        return std::nullopt;
    return value;
}

QLabel *namedLabel(QWidget *parent, const QString &text, const QString &name)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

QDialog *showOrvelTimePicker(QWidget *context, const QTime &initialTime,
                             std::function<void(std::optional<QTime>)> onPicked)
{
    const DialogBuilder<QTime> build = [initialTime](QWidget *root, DialogPop<QTime> pop) {
        auto *dialog = new QDialog(root);
        dialog->setWindowTitle(u"Saat seç"_s);
        auto *layout = new QVBoxLayout(dialog);
        layout->addWidget(namedLabel(dialog, u"Saat seç"_s, u"orvel-time-picker-help"_s));

        auto *fields = new QGridLayout;
        QLineEdit *hour = timeField(dialog, u"orvel-time-picker-hour"_s, initialTime.hour());
        QLineEdit *minute = timeField(dialog, u"orvel-time-picker-minute"_s, initialTime.minute());
        fields->addWidget(hour, 0, 0);
        fields->addWidget(new QLabel(u":"_s, dialog), 0, 1);
        fields->addWidget(minute, 0, 2);
        fields->addWidget(namedLabel(dialog, u"Saat"_s, u"orvel-time-picker-hour-label"_s), 1, 0);
        fields->addWidget(namedLabel(dialog, u"Dakika"_s, u"orvel-time-picker-minute-label"_s), 1, 2);
        layout->addLayout(fields);

        QLabel *invalid = namedLabel(dialog, u"Geçerli bir saat girin"_s, u"orvel-time-picker-error"_s);
        invalid->hide();
        layout->addWidget(invalid);

        auto *buttons = new QDialogButtonBox(dialog);
        buttons->addButton(u"İptal"_s, QDialogButtonBox::RejectRole)->setObjectName(u"orvel-time-picker-cancel"_s);
        QPushButton *confirm = buttons->addButton(u"Tamam"_s, QDialogButtonBox::AcceptRole);
        confirm->setObjectName(u"orvel-time-picker-confirm"_s);
        // Enter in either field presses this button, as the dialog answers the key with its
        // default when no button has the focus.
        confirm->setDefault(true);
        layout->addWidget(buttons);
        QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
        // The accepted signal does not close the dialog by itself, so the early return keeps it
        // open. The dialog is the connection's context and owns the captured widgets, so they are
        // not used after it is gone.
        QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [pop, hour, minute, invalid] {
            const std::optional<int> h = fieldValue(hour, 23);
            const std::optional<int> m = fieldValue(minute, 59);
            if (!h || !m) {
                invalid->show();
                return;
            }
            pop(QTime(*h, *m));
        });
        return dialog;
    };
    return showOrvelDialog<QTime>(context, build, std::move(onPicked));
}

} // namespace orvel
