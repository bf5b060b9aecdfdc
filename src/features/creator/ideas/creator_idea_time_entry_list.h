#pragma once

#include "domain/models/creator/creator_idea_task.h"
#include "domain/models/creator/creator_time_entry.h"
#include "features/shared/widgets/fitted_list_view.h"

#include <QAbstractListModel>
#include <functional>
#include <map>
#include <vector>

namespace orvel {

// What a time entry of an idea is called: the idea's current title for an idea entry; for an
// item entry the item's current title, else its stored snapshot, else "Silinmiş madde".
QString creatorTimeEntryTitle(const CreatorTimeEntry &entry, const QString &ideaTitle,
                              const std::map<qint64, CreatorIdeaTask> &tasksById);

// One row of an idea's time entries: the entry and the title it shows.
struct CreatorIdeaTimeRow {
    CreatorTimeEntry entry;
    QString title;
};

// An idea's time entries as dense rows, each keyed "creator-time-entry-" and the entry's id:
// an item or idea icon, the title over the start day, the duration and a delete button (button 0).
class CreatorIdeaTimeEntryModel : public QAbstractListModel {
public:
    static constexpr int keyRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    void setRows(std::vector<CreatorIdeaTimeRow> rows);
    const CreatorIdeaTimeRow &row(int index) const { return _rows[std::size_t(index)]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    std::vector<CreatorIdeaTimeRow> _rows;
};

// The list ("creator-time-entries") over `model`; `remove` hears a row's delete button.
FittedListView *createCreatorIdeaTimeEntryList(CreatorIdeaTimeEntryModel *model,
                                               std::function<void(const CreatorTimeEntry &)> remove);

} // namespace orvel
