/*
 * Decides which choices a task's context menu offers and builds the popup that shows them.
 * taskMenuEntries turns the task's state into plain entry values, createTaskMenu renders such a
 * list without knowing the task, and taskMenuActionOf turns a triggered action back into its
 * choice. The choice travels between the last two as an int in the action's data, so labels play
 * no part in the dispatch.
 */
#include "features/tasks/dialogs/task_menu.h"

#include "ui/theme/orvel_theme.h"
#include "domain/models/task.h"
#include "features/shared/planner/task_planning_rules.h"

#include <QMenu>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kTaskMenuRowHeight = 48;
// The divider's line sits in the middle of its 16 px.
constexpr int kTaskMenuDividerAbove = 7;
// 7 px above, the 1 px line and 8 px below add up to the 16, so the two margins must change
// together.
constexpr int kTaskMenuDividerBelow = 8;

} // namespace

std::vector<TaskMenuEntry> taskMenuEntries(const Task &task, bool allowDefer)
{
    const bool series = task.recurrenceSeriesId().has_value();
    const bool routine = task.routineId().has_value();
    std::vector<TaskMenuEntry> entries;
    entries.push_back({TaskMenuAction::edit, series ? u"Tekrarı düzenle"_s : u"Düzenle"_s,
                       series ? OrvelIcon::repeat : OrvelIcon::edit});
    // No other control of the task screens starts the conversion, so the menu offers it to
    // the tasks it suits.
    if (!series && !routine && !task.parentId())
        entries.push_back({TaskMenuAction::convertToRecurring, u"Tekrarlı göreve dönüştür"_s, OrvelIcon::repeat});
    entries.push_back({TaskMenuAction::tags, u"Etiketler"_s, OrvelIcon::label});
    if (isOverdueRecurringTask(task, Instant::now()))
        entries.push_back({TaskMenuAction::skipOverdue, u"Geçmiş oluşumları atla"_s, OrvelIcon::fastForward});
    entries.push_back({TaskMenuAction::copy, u"Metni kopyala"_s, OrvelIcon::copy});
    if (!routine) {
        // Both variants carry the same action and only label and icon tell the direction, so
        // whoever handles it has to read the task's flag.
        entries.push_back(task.isPrioritized()
                              ? TaskMenuEntry{TaskMenuAction::prioritize, u"Önceliği kaldır"_s, OrvelIcon::flagFilled}
                              : TaskMenuEntry{TaskMenuAction::prioritize, u"Önceliklendir"_s, OrvelIcon::flag});
        if (allowDefer)
            entries.push_back({TaskMenuAction::defer, u"Sona ertele"_s, OrvelIcon::deferToEnd});
    }
    entries.push_back({TaskMenuAction::deleteTask, u"Çöp kutusuna taşı"_s, OrvelIcon::deleteBin});
    return entries;
}

QMenu *createTaskMenu(const std::vector<TaskMenuEntry> &entries, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(u"task-menu"_s);
    // Hidden first and then triggered: the deletion waits for the event loop, after the choice.
    QObject::connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    const ThemeColors &colors = OrvelTheme::of(menu->palette()).colors();
    // The int overload fills %1, the lowest marker, and the three-string overload then fills %2 to
    // %4 in one pass.
    menu->setStyleSheet(u"QMenu::item { height: %1px; padding: 0 24px 0 12px; }"
                        "QMenu::separator { height: 1px; background: %2; margin: %3px 0 %4px 0; }"_s
                            .arg(kTaskMenuRowHeight)
                            .arg(colors.outline.name(), QString::number(kTaskMenuDividerAbove),
                                 QString::number(kTaskMenuDividerBelow)));
    const QColor iconColor = menu->palette().color(QPalette::Text);
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const TaskMenuEntry &entry = entries[index];
        // With five entries the divider goes in before index 4. The second test keeps a single
        // entry from getting a divider above it.
        if (index + 1 == entries.size() && index > 0)
            menu->addSeparator();
        QAction *action = menu->addAction(orvelIcon(entry.icon, iconColor), entry.label);
        action->setData(int(entry.action));
    }
    return menu;
}

std::optional<TaskMenuAction> taskMenuActionOf(const QAction *action)
{
    // Separators carry no data and a dismissed menu may yield no action at all; both read as no
    // choice.
    if (!action || !action->data().isValid())
        return std::nullopt;
    return TaskMenuAction(action->data().toInt());
}

} // namespace orvel
