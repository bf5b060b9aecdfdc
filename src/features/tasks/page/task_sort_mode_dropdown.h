#pragma once

#include "domain/models/task_sort_mode.h"
#include "features/shared/widgets/outlined_dropdown.h"

#include <QString>
#include <functional>

namespace orvel {

// The tasks page's order: "Manuel", "Planlanan tarih" or "Eklenme tarihi", entries keyed
// "task-sort-" and the mode's name. 40 px high and as wide as its longest label plus 80 in the
// current text, never narrower than 180 (compact) or 188.
class TaskSortModeDropdown : public OutlinedDropdown {
public:
    // The model role of an entry's key.
    static constexpr int keyRole = Qt::UserRole + 1;

    explicit TaskSortModeDropdown(std::function<void(TaskSortMode mode)> onChanged, QWidget *parent = nullptr);

    void setMode(TaskSortMode mode);
    TaskSortMode mode() const { return _mode; }
    void setCompact(bool compact);

    QSize sizeFor(bool compact) const;
    QSize sizeHint() const override { return sizeFor(_compact); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void chosen(int index) override;
    void changeEvent(QEvent *event) override;

private:
    std::function<void(TaskSortMode)> _onChanged;
    TaskSortMode _mode = TaskSortMode::manual;
    bool _compact = true;
};

} // namespace orvel
