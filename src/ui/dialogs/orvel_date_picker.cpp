#include "ui/dialogs/orvel_date_picker.h"

#include "ui/dialogs/orvel_dialog.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {

QDialog *showOrvelDatePicker(QWidget *context, const Instant &initialDate, const Instant &firstDate,
                             const Instant &lastDate, std::function<void(std::optional<QDate>)> onPicked,
                             const OrvelDatePickerTexts &texts)
{
    const QString helpText = texts.helpText.value_or(u"Tarih seçin"_s);
    const QString cancelText = texts.cancelText.value_or(u"İptal"_s);
    const QString confirmText = texts.confirmText.value_or(u"Tamam"_s);
    const QDate initial = initialDate.date();
    const QDate first = firstDate.date();
    const QDate last = lastDate.date();
    const DialogBuilder<QDate> build = [=](QWidget *root, DialogPop<QDate> pop) {
        auto *dialog = new QDialog(root);
        dialog->setWindowTitle(helpText);
        auto *layout = new QVBoxLayout(dialog);

        auto *help = new QLabel(helpText, dialog);
        help->setObjectName(u"orvel-date-picker-help"_s);
        layout->addWidget(help);

        auto *calendar = new QCalendarWidget(dialog);
        calendar->setObjectName(u"orvel-date-picker-calendar"_s);
        calendar->setLocale(QLocale(QLocale::Turkish, QLocale::Turkey));
        calendar->setFirstDayOfWeek(Qt::Monday);
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        calendar->setDateRange(first, last);
        calendar->setSelectedDate(initial);
        layout->addWidget(calendar);

        auto *buttons = new QDialogButtonBox(dialog);
        QPushButton *cancel = buttons->addButton(cancelText, QDialogButtonBox::RejectRole);
        cancel->setObjectName(u"orvel-date-picker-cancel"_s);
        QPushButton *confirm = buttons->addButton(confirmText, QDialogButtonBox::AcceptRole);
        confirm->setObjectName(u"orvel-date-picker-confirm"_s);
        confirm->setDefault(true);
        layout->addWidget(buttons);
        QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
        QObject::connect(buttons, &QDialogButtonBox::accepted, dialog,
                         [pop, calendar] { pop(calendar->selectedDate()); });
        return dialog;
    };
    return showOrvelDialog<QDate>(context, build, std::move(onPicked));
}

} // namespace orvel
