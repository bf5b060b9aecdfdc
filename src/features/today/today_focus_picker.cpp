/*
 * Builds the dialog in which the user picks the day's focus task and reports the outcome once
 * through a callback. Each button calls `pop` with its own TodayFocusChoice, and the dialog helper
 * hands that to the result callback, which turns a missing result into a cancel. The tasks are
 * shown in the order of the given groups, and nothing is stored here: applying the choice is up to
 * the caller.
 */
#include "features/today/today_focus_picker.h"

#include "ui/dialogs/orvel_dialog.h"
#include "ui/widgets/dialog_button_styles.h"
#include "ui/widgets/kind_icons.h"
#include "ui/widgets/orvel_icons.h"
#include "features/shared/document/text_styles.h"
#include "features/shared/texts/task_texts.h"
#include "features/today/today_widgets.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The list has a fixed size, so the dialog does not grow with the number of tasks; longer lists
// scroll.
constexpr int kTodayPickerListWidth = 520;
constexpr int kTodayPickerListHeight = 420;
constexpr int kTodayPickerIconSize = 18;

// The widget is returned without a parent; the layout it is added to gives it one.
QWidget *todayPickerHeader(const TodayFocusGroup &group)
{
    auto *header = new QWidget;
    header->setObjectName(u"today-focus-group-"_s + group.key());
    auto *label = new QLabel(group.label());
    label->setObjectName(u"today-focus-group-label"_s);
    label->setFont(smallTitleFont(label->font()));
    auto *count = new QLabel(QString::number(group.tasks().size()));
    count->setObjectName(u"today-focus-group-count"_s);
    count->setForegroundRole(QPalette::PlaceholderText);
    auto *line = new QHBoxLayout(header);
    line->setContentsMargins(4, 12, 4, 4);
    line->setSpacing(8);
    line->addWidget(new TodayIconLabel(iconOf(group.kind()), TodayTone::muted, kTodayPickerIconSize));
    // The stretch lets the label take the free width, which pushes the count to the right edge.
    line->addWidget(label, 1);
    line->addWidget(count);
    return header;
}

// One task: a button holding the mark, the title and the planned day, which the labels let
// clicks pass through to.
QPushButton *todayPickerEntry(const Task &task, bool isFocus)
{
    auto *entry = new QPushButton;
    // A task without an id falls back to 0 here, as it does in the choice its click reports.
    entry->setObjectName(u"today-focus-task-"_s + QString::number(task.id().value_or(0)));
    entry->setFlat(true);
    // An autoDefault button becomes the dialog's default when it gets the focus; switched off,
    // moving through the tasks leaves that role with "Vazgeç".
    entry->setAutoDefault(false);
    entry->setCursor(Qt::PointingHandCursor);
    entry->setStyleSheet(u"QPushButton { text-align: left; border: none; }"_s);
    // The cast gives both branches of the conditional one common type, as the two marks are
    // different classes.
    QWidget *mark = isFocus ? static_cast<QWidget *>(new TodayIconLabel(OrvelIcon::centreFocus, TodayTone::accent,
                                                                          kTodayPickerIconSize))
                            : new TodayRingMark(kTodayPickerIconSize);
    mark->setObjectName(isFocus ? u"today-focus-task-current"_s : u"today-focus-task-other"_s);
    auto *title = new QLabel(task.title());
    title->setObjectName(u"today-focus-task-title"_s);
    title->setWordWrap(true);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title);
    // A task without a planned day gets no second line at all, so its row is lower.
    if (task.plannedDate()) {
        auto *plan = new QLabel(u"Plan: "_s + formatTaskDueDate(task.plannedDate()));
        plan->setObjectName(u"today-focus-task-plan"_s);
        plan->setFont(smallBodyFont(plan->font()));
        plan->setForegroundRole(QPalette::PlaceholderText);
        texts->addWidget(plan);
    }
    auto *line = new QHBoxLayout(entry);
    line->setContentsMargins(8, 8, 8, 8);
    line->setSpacing(12);
    line->addWidget(mark, 0, Qt::AlignVCenter);
    line->addLayout(texts, 1);
    // The labels become children of the button only when the layout takes them in, so this has to
    // run after the last addition; findChildren would miss any added later.
    for (QWidget *child : entry->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A push button works out its size from its own text and icon, which are empty here, so
    // without this the row could be squeezed below the height of its contents.
    entry->setMinimumHeight(line->sizeHint().height());
    return entry;
}

QFrame *todayPickerDivider()
{
    auto *line = new QFrame;
    line->setFixedHeight(1);
    // A widget fills itself with its background role only when this is on; without it the line
    // would not show.
    line->setAutoFillBackground(true);
    line->setBackgroundRole(QPalette::Mid);
    return line;
}

// Runs when the dialog helper asks for the dialog. `groups` is only read while the rows are built,
// and the connections copy what they need, so none of them refers to it afterwards.
QDialog *buildTodayFocusPicker(QWidget *root, const std::vector<TodayFocusGroup> &groups,
                               std::optional<qint64> focusTaskId, DialogPop<TodayFocusChoice> pop)
{
    auto *dialog = new QDialog(root);
    dialog->setObjectName(u"today-focus-picker"_s);
    dialog->setWindowTitle(u"Bugünün odağını seç"_s);
    auto *heading = new QLabel(u"Bugünün odağını seç"_s);
    QFont large = heading->font();
    large.setPixelSize(20);
    heading->setFont(large);

    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (const TodayFocusGroup &group : groups) {
        rows->addWidget(todayPickerHeader(group));
        for (const Task &task : group.tasks()) {
            // The check for a value comes first, because an empty focus id equals the empty id of
            // a task that has none, which would mark that task as the current focus.
            QPushButton *entry = todayPickerEntry(task, focusTaskId && task.id() == focusTaskId);
            // Captures a copy of the id and not the task. With the dialog as context object, the
            // connection ends when the dialog is destroyed.
            QObject::connect(entry, &QPushButton::clicked, dialog, [pop, id = task.id().value_or(0)] {
                pop({.kind = TodayFocusChoice::Kind::task, .taskId = id});
            });
            rows->addWidget(entry);
            rows->addWidget(todayPickerDivider());
        }
    }
    // Takes up the spare height when there are few tasks, so the rows stay at the top instead of
    // spreading out.
    rows->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"today-focus-picker-list"_s);
    scroll->setWidget(list);
    // Makes the list as wide as the viewport, so long titles wrap to it; this matters because
    // there is no horizontal scroll bar.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedSize(kTodayPickerListWidth, kTodayPickerListHeight);
    // Tab goes from task to task, the list scrolling to each; the list itself, which could
    // show no focus, is no stop of its own.
    scroll->setFocusPolicy(Qt::NoFocus);

    auto *cancel = new QPushButton(u"Vazgeç"_s);
    cancel->setObjectName(u"today-focus-picker-cancel"_s);
    styleTextDialogAction(*cancel);
    // Return cancels unless the focus is on a task or on "Odağı kaldır": the picker changes the
    // day's focus only on a choice the user can see.
    cancel->setDefault(true);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [pop] { pop({.kind = TodayFocusChoice::Kind::cancel}); });
    // Set in both branches below, as the row is built with its buttons already in place.
    QHBoxLayout *actions = nullptr;
    if (focusTaskId) {
        auto *clear = new QPushButton(u"Odağı kaldır"_s);
        clear->setObjectName(u"today-focus-picker-clear"_s);
        styleTextDialogAction(*clear);
        QObject::connect(clear, &QPushButton::clicked, dialog, [pop] { pop({.kind = TodayFocusChoice::Kind::clear}); });
        actions = dialogActionRow({clear, cancel});
    } else {
        actions = dialogActionRow({cancel});
    }

    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(16);
    column->addWidget(heading);
    column->addWidget(scroll);
    column->addLayout(actions);
    // The focus starts on "Vazgeç", not on the list.
    cancel->setFocus();
    return dialog;
}

} // namespace

void showTodayFocusPicker(QWidget *context, std::vector<TodayFocusGroup> groups, std::optional<qint64> focusTaskId,
                          std::function<void(TodayFocusChoice)> onChoice)
{
    // The helper works with two functions: the first builds the dialog, the second receives the
    // result. Both own their captures by move, so they stay valid after this function has
    // returned.
    showOrvelDialog<TodayFocusChoice>(
        context,
        [groups = std::move(groups), focusTaskId](QWidget *root, DialogPop<TodayFocusChoice> pop) {
            // The lambda is not mutable, so its captured groups are const here and are passed on
            // by reference without a copy.
            return buildTodayFocusPicker(root, groups, focusTaskId, std::move(pop));
        },
        [onChoice = std::move(onChoice)](std::optional<TodayFocusChoice> choice) {
            // No value means the dialog ended without a button's answer; it is reported as a
            // cancel, so onChoice always gets a definite choice.
            onChoice(choice.value_or(TodayFocusChoice{.kind = TodayFocusChoice::Kind::cancel}));
        },
        {.barrierDismissible = false});
}

} // namespace orvel
