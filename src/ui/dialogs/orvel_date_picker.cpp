#include "ui/dialogs/orvel_date_picker.h"

#include "ui/dialogs/orvel_dialog.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/dialog_button_styles.h"
#include "ui/widgets/orvel_icons.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QSpinBox>
#include <QTextCharFormat>
#include <QToolButton>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The calendar in the theme's colours rather than the toolkit's own: its month bar on the
// card colour with the theme's arrows, and the weekend in the text colour instead of red.
void followTheme(QCalendarWidget &calendar, const OrvelTheme &theme)
{
    const ThemeColors &colors = theme.colors();
    if (auto *bar = calendar.findChild<QWidget *>(u"qt_calendar_navigationbar"_s))
        bar->setStyleSheet(u"#qt_calendar_navigationbar { background-color: %1; }"
                           " QToolButton { color: %2; background-color: transparent; border: none; }"
                           " QToolButton:hover { background-color: %3; }"_s.arg(
                               colors.surface.name(), colors.text.name(),
                               mixColors(colors.surface, OrvelTheme::primary(), 0.16).name()));
    for (const auto &[name, icon] : {std::pair{u"qt_calendar_prevmonth"_s, OrvelIcon::back},
                                     std::pair{u"qt_calendar_nextmonth"_s, OrvelIcon::forward}}) {
        if (auto *arrow = calendar.findChild<QToolButton *>(name))
            arrow->setIcon(orvelIcon(icon, colors.text));
    }
    QTextCharFormat weekend;
    weekend.setForeground(colors.text);
    calendar.setWeekdayTextFormat(Qt::Saturday, weekend);
    calendar.setWeekdayTextFormat(Qt::Sunday, weekend);
}

// The calendar's year box: Enter takes the typed year, moves the chosen day into it and hands
// the keys back to the days, instead of reaching the dialog's default button, which would
// confirm the old year.
class YearBoxEnter final : public QObject {
public:
    YearBoxEnter(QSpinBox *yearBox, QCalendarWidget *calendar) : QObject(yearBox), _calendar(calendar)
    {
        yearBox->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return QObject::eventFilter(watched, event);
        _calendar->setFocus(Qt::OtherFocusReason); // leaving the box finishes its editing
        const QDate chosen = _calendar->selectedDate();
        const QDate moved = chosen.addYears(_calendar->yearShown() - chosen.year());
        _calendar->setSelectedDate(std::clamp(moved, _calendar->minimumDate(), _calendar->maximumDate()));
        return true;
    }

private:
    QCalendarWidget *_calendar;
};

// The toolkit lays the year box over the year button at the button's height, which the
// theme's flat buttons make lower than the box needs.
void fitYearBox(QCalendarWidget &calendar)
{
    auto *yearBox = calendar.findChild<QSpinBox *>(u"qt_calendar_yearedit"_s);
    auto *yearButton = calendar.findChild<QToolButton *>(u"qt_calendar_yearbutton"_s);
    if (!yearBox || !yearButton)
        return;
    yearButton->setMinimumHeight(yearBox->sizeHint().height());
    new YearBoxEnter(yearBox, &calendar);
}

} // namespace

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
        followTheme(*calendar, OrvelTheme::of(root->palette()));
        fitYearBox(*calendar);
        layout->addWidget(calendar);

        // Backing out on the left, the filled confirmation on the right, as in every dialog.
        auto *cancel = new QPushButton(cancelText, dialog);
        cancel->setObjectName(u"orvel-date-picker-cancel"_s);
        styleTextDialogAction(*cancel);
        auto *confirm = new QPushButton(confirmText, dialog);
        confirm->setObjectName(u"orvel-date-picker-confirm"_s);
        styleFilledDialogAction(*confirm, true);
        layout->addLayout(dialogActionRow({cancel, confirm}));
        QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
        QObject::connect(confirm, &QPushButton::clicked, dialog, [pop, calendar] { pop(calendar->selectedDate()); });
        return dialog;
    };
    return showOrvelDialog<QDate>(context, build, std::move(onPicked));
}

} // namespace orvel
