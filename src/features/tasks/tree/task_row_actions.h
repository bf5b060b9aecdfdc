#pragma once

#include <QPoint>
#include <functional>

class QWidget;

namespace orvel {

class ProviderContainer;
class Task;

// The actions a task row and its context menu start on the tasks page (the task detail page
// shares copy and convert). Each runs its command or planning flow and reports failures, and
// the few successes that have one, in the page's snack bar for 4 seconds, only while `page`
// still exists. No action lets a failure escape.
class TaskRowActions {
public:
    // `manualOrderingAllowed` is asked when a defer runs, so a defer made while a reorder is
    // saved, a search is typed or the order is not manual does nothing.
    TaskRowActions(QWidget *page, const ProviderContainer &container, std::function<bool()> manualOrderingAllowed);

    void toggle(const Task &task);
    // Opens the task's detail page; when it closes, the page's categories, time totals and
    // focus snapshot are refreshed.
    void openDetails(const Task &task);
    void showContextMenu(const Task &task, QPoint globalPosition);
    // Asks "Görev çöp kutusuna taşınsın mı?" first (a series occurrence goes through its own
    // scope question instead).
    void moveToTrash(const Task &task);
    void defer(const Task &task);
    void togglePrioritized(const Task &task);
    void skipOverdue(const Task &task);
    void editTags(const Task &task);
    void edit(const Task &task);
    void copy(const Task &task);
    void convertToRecurring(const Task &task);
    void createRecurring();

private:
    void _show(const QString &message) const;

    QWidget *_page;
    const ProviderContainer &_container;
    std::function<bool()> _manualOrderingAllowed;
};

} // namespace orvel
