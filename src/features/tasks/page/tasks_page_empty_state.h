#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;

namespace orvel {

// What the tasks page shows instead of its tree when nothing is left to show: "Henüz görev yok"
// with "İlk görevi ekle", or, when a filter hides every task, "Filtreyle eşleşen görev yok"
// with "Filtreleri temizle".
class TasksPageEmptyState : public QWidget {
public:
    TasksPageEmptyState(std::function<void()> onClearFilters, std::function<void()> onAddTask,
                        QWidget *parent = nullptr);

    void setFiltered(bool filtered);
    bool isFiltered() const { return _filtered; }

private:
    void _applyTexts();

    std::function<void()> _onClearFilters;
    std::function<void()> _onAddTask;
    bool _filtered = false;
    QWidget *_icon;
    QLabel *_title;
    QToolButton *_action;
};

} // namespace orvel
