/*
 * Asks for a new day in up to two steps, a sheet with three answers and, for one of them, a date
 * picker. The sheet's buttons hand their answer to `pop`, and the callback in
 * chooseTodayRescheduleDate either turns it into a day at once or opens the picker. Both paths end
 * in the same `onChosen`, which is called at most once per answered sheet. Whether the asking
 * widget still exists is checked again after each step.
 */
#include "features/today/today_reschedule_sheet.h"

#include "ui/dialogs/orvel_date_picker.h"
#include "ui/dialogs/orvel_dialog.h"
#include "ui/widgets/orvel_icons.h"
#include "features/today/today_clamped_label.h"
#include "features/today/today_texts.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kTodaySheetWidth = 420;
constexpr int kTodaySheetTitleSize = 20;

// One button of the sheet: `key` becomes its object name and `answer` is what a click hands to
// `pop`.
struct TodaySheetEntry {
    QString text;
    OrvelIcon icon;
    QString key;
    TodayRescheduleChoice answer;
};

QDialog *buildTodayRescheduleSheet(QWidget *root, const QString &title, DialogPop<TodayRescheduleChoice> pop)
{
    auto *sheet = new QDialog(root);
    sheet->setObjectName(u"today-reschedule-sheet"_s);
    sheet->setWindowTitle(u"Yeniden planla"_s);
    auto *heading = new QLabel(u"Yeniden planla"_s);
    QFont large = heading->font();
    large.setPixelSize(kTodaySheetTitleSize);
    heading->setFont(large);
    auto *item = new TodayClampedLabel(title, 2);
    item->setObjectName(u"today-reschedule-title"_s);
    item->setForegroundRole(QPalette::PlaceholderText);

    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(8);
    column->addWidget(heading);
    column->addWidget(item);
    const TodaySheetEntry entries[] = {
        {u"Bugüne taşı"_s, OrvelIcon::today, u"today-reschedule-today"_s, TodayRescheduleChoice::today},
        {u"Yarına taşı"_s, OrvelIcon::forward, u"today-reschedule-tomorrow"_s, TodayRescheduleChoice::tomorrow},
        {u"Tarih seç"_s, OrvelIcon::monthCalendar, u"today-reschedule-pick-date"_s, TodayRescheduleChoice::pickDate},
    };
    for (const TodaySheetEntry &entry : entries) {
        auto *button = new QPushButton(orvelIcon(entry.icon, sheet->palette().color(QPalette::ButtonText)), entry.text);
        button->setObjectName(entry.key);
        button->setFlat(true);
        // Push buttons in a QDialog are auto-default unless told otherwise, so Enter could press
        // one of them and move the item unasked.
        button->setAutoDefault(false);
        button->setStyleSheet(u"QPushButton { text-align: left; padding: 10px 8px; border: none; }"_s);
        // `pop` and the answer are captured by value because the entries are gone by the time a
        // button is clicked. With the sheet as context object the connection ends when the sheet
        // does.
        QObject::connect(button, &QPushButton::clicked, sheet, [pop, answer = entry.answer] { pop(answer); });
        column->addWidget(button);
    }
    sheet->setFixedWidth(kTodaySheetWidth);
    return sheet;
}

} // namespace

// `pickDate` would fall through to today here, so callers must deal with that answer before
// asking.
QDate todayRescheduleDay(TodayRescheduleChoice choice, const QDate &today)
{
    return choice == TodayRescheduleChoice::tomorrow ? todayTomorrow(today) : today;
}

void chooseTodayRescheduleDate(QWidget *context, const QString &title, Clock clock,
                               std::function<void(QDate)> onChosen)
{
    // A QPointer turns null when its widget is destroyed, so the callbacks can tell whether the
    // page that asked is still there.
    const QPointer<QWidget> alive = context;
    showOrvelDialog<TodayRescheduleChoice>(
        context, [title](QWidget *root, DialogPop<TodayRescheduleChoice> pop) {
            return buildTodayRescheduleSheet(root, title, std::move(pop));
        },
        [alive, clock = std::move(clock), onChosen = std::move(onChosen)](std::optional<TodayRescheduleChoice> answer) {
            if (!answer || !alive)
                return;
            // The clock is read when the answer comes, not when the sheet opens: a sheet opened at
            // 23:59 and answered at 00:01 counts from the new day.
            const QDate today = clock().toLocal().date();
            if (*answer != TodayRescheduleChoice::pickDate) {
                onChosen(todayRescheduleDay(*answer, today));
                return;
            }
            // The three dates are the starting day, the first and the last one allowed. On 30
            // April the picker opens on 1 May and still accepts 30 April. On 31 December it starts
            // in the next year, well inside the range.
            showOrvelDatePicker(
                alive, localMidnight(todayTomorrow(today)), localMidnight(today),
                localMidnight(QDate(today.year() + 10, 12, 31)),
                [alive, onChosen](std::optional<QDate> picked) {
                    // The page may have gone while the picker was open, so the earlier check is
                    // not enough; an empty `picked` means the picker was cancelled.
                    if (alive && picked)
                        onChosen(*picked);
                },
                {.cancelText = u"Vazgeç"_s, .confirmText = u"Taşı"_s, .helpText = u"Yeni tarihi seç"_s});
        });
}

} // namespace orvel
