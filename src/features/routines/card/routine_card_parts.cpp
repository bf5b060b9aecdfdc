/*
 * Builds the small widgets a routine card is put together from: chips, stat pills, task rows and
 * time record rows. Each builder returns a new widget without a parent, so the caller has to put
 * it in a layout or delete it; the pieces inside belong to that widget through its layout. Rows
 * copy their task or record and the callbacks into the click handlers, so a row shows and sends
 * the values it was built with and must be rebuilt when they change.
 */
#include "features/routines/card/routine_card_parts.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/elided_label.h"
#include "features/routines/card/routine_tinted_panel.h"
#include "features/shared/texts/routine_duration_text.h"
#include "features/shared/document/text_styles.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The fixed square keeps a layout from stretching the icon.
QLabel *routineIconLabel(OrvelIcon icon, const ThemedColor &color, int size)
{
    auto *label = new OrvelIconLabel(icon, color, size);
    label->setFixedSize(size, size);
    return label;
}

// Converts to local time before reading the hour and minute, and pads both to two digits: five
// past nine gives "09:05". Seconds are dropped, not rounded.
QString clockTime(const Instant &at)
{
    const Instant local = at.toLocal();
    return u"%1:%2"_s.arg(local.hour(), 2, 10, QChar(u'0')).arg(local.minute(), 2, 10, QChar(u'0'));
}

} // namespace

QWidget *routineChip(OrvelIcon icon, const QString &text, const QString &key)
{
    auto *chip = new RoutineTintedPanel({.outlineRole = QPalette::Mid, .radius = 8});
    chip->setObjectName(key);
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 3, 10, 3);
    row->setSpacing(5);
    row->addWidget(routineIconLabel(icon, chip->palette().color(QPalette::PlaceholderText), 14));
    auto *label = new ElidedLabel(text);
    label->setObjectName(u"routine-chip-text"_s);
    label->setFont(smallBodyFont(label->font()));
    // The chip asks for its whole text and is cut with an ellipsis only when the row is narrower.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The stretch gives the text all the width the icon leaves.
    row->addWidget(label, 1);
    return chip;
}

QWidget *routineStatPill(OrvelIcon icon, const QString &value, const QString &label, const QString &key)
{
    // A copy of the accent at 10% opacity, so the icon in the full accent stands out on it.
    QColor tint = OrvelTheme::primary();
    tint.setAlphaF(0.10);
    auto *pill = new RoutineTintedPanel({.fill = tint, .radius = 12});
    pill->setObjectName(key);
    auto *row = new QHBoxLayout(pill);
    row->setContentsMargins(10, 4, 12, 4);
    row->setSpacing(6);
    row->addWidget(routineIconLabel(icon, OrvelTheme::primary(), 15));
    auto *figure = new QLabel(value);
    figure->setObjectName(u"routine-stat-value"_s);
    figure->setFont(smallTitleFont(figure->font()));
    auto *caption = new QLabel(label);
    caption->setFont(smallBodyFont(caption->font()));
    caption->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(figure);
    row->addWidget(caption);
    return pill;
}

QWidget *routineTaskRow(const Task &task, bool timerRunsOnTask, const RoutineTaskRowActions &actions)
{
    auto *row = new QWidget;
    // A task without an id is named "routine-task-0", so such rows can't be told apart by name.
    row->setObjectName(u"routine-task-"_s + QString::number(task.id().value_or(0)));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    const bool done = task.status() == TaskStatus::completed;
    auto *check = new QCheckBox;
    check->setObjectName(u"routine-task-check"_s);
    check->setChecked(done);
    // The handlers below call their callbacks without a check, so all four must be set: an empty
    // std::function throws when called. The toggle receives the task as it was when the row was
    // built, with its old status rather than the box's new state.
    QObject::connect(check, &QCheckBox::clicked, row, [toggle = actions.toggle, task] { toggle(task); });
    auto *title = new ElidedLabel(task.title());
    title->setObjectName(u"routine-task-title"_s);
    QFont font = title->font();
    font.setStrikeOut(done);
    title->setFont(font);
    auto *edit = new OrvelIconButton(OrvelIcon::edit, u"Görevi düzenle"_s, nullptr, 26);
    edit->setObjectName(u"routine-task-edit"_s);
    QObject::connect(edit, &QToolButton::clicked, row, [edit = actions.edit, task] { edit(task); });
    auto *timer = new OrvelIconButton(timerRunsOnTask ? OrvelIcon::timer : OrvelIcon::play,
                                      timerRunsOnTask ? u"Görev kronometresini durdur"_s
                                                      : u"Görev kronometresini başlat"_s,
                                      nullptr, 26);
    timer->setObjectName(u"routine-task-timer"_s);
    QObject::connect(timer, &QToolButton::clicked, row, [toggle = actions.toggleTimer, task] { toggle(task); });
    auto *remove = new OrvelIconButton(OrvelIcon::deleteBin, u"Görevi sil"_s, nullptr, 26);
    remove->setObjectName(u"routine-task-delete"_s);
    // Changes one role in a copy of the button's palette, so its other colours stay as they were.
    QPalette danger = remove->palette();
    danger.setColor(QPalette::ButtonText, OrvelTheme::of(row->palette()).error());
    remove->setPalette(danger);
    QObject::connect(remove, &QToolButton::clicked, row, [drop = actions.remove, task] { drop(task); });
    line->addWidget(check);
    line->addWidget(title, 1);
    line->addWidget(edit);
    line->addWidget(timer);
    line->addWidget(remove);
    return row;
}

QString routineRecordSpan(const RoutineTimeEntry &entry)
{
    // Only clock times are shown: a record that crosses midnight reads "23:50–00:10", with no
    // date.
    return clockTime(entry.startedAt()) + u"–"_s + clockTime(entry.endedAt());
}

QWidget *routineRecordRow(const RoutineTimeEntry &entry, std::function<void(const RoutineTimeEntry &)> remove)
{
    auto *row = new QWidget;
    row->setObjectName(u"routine-record-"_s + QString::number(entry.id().value_or(0)));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(8);
    line->addWidget(routineIconLabel(OrvelIcon::timer, row->palette().color(QPalette::PlaceholderText), 16));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *span = new QLabel(routineRecordSpan(entry));
    span->setObjectName(u"routine-record-span"_s);
    // The duration comes from the record itself, not from the two clock texts above it, which have
    // lost their seconds.
    auto *duration = new QLabel(formatRoutineDuration(entry.durationSeconds()));
    duration->setObjectName(u"routine-record-duration"_s);
    duration->setFont(smallBodyFont(duration->font()));
    duration->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(span);
    texts->addWidget(duration);
    line->addLayout(texts, 1);
    auto *drop = new OrvelIconButton(OrvelIcon::deleteBin, u"Süre kaydını sil"_s, nullptr, 26);
    drop->setObjectName(u"routine-record-delete"_s);
    // The callback is moved into the handler, which outlives this function, so the parameter must
    // not be used after this line.
    QObject::connect(drop, &QToolButton::clicked, row, [remove = std::move(remove), entry] { remove(entry); });
    line->addWidget(drop);
    return row;
}

} // namespace orvel
