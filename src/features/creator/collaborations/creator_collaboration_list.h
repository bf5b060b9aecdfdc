#pragma once

#include "domain/models/creator/collaborations/creator_collaboration.h"
#include "features/shared/widgets/fitted_list_view.h"

#include <QAbstractListModel>
#include <QStringList>
#include <functional>
#include <vector>

namespace orvel {

// One collaboration as its row shows it: the title over its status name and, when it has one,
// its due date and amount line.
struct CreatorCollaborationRow {
    CreatorCollaboration collaboration;
    QStringList lines;
};

// The collaborations as rows keyed "creator-collaboration-" and the id; the row's menu is
// button 0.
class CreatorCollaborationModel : public QAbstractListModel {
public:
    static constexpr int keyRole = Qt::UserRole + 1;
    static constexpr int linesRole = Qt::UserRole + 2;

    using QAbstractListModel::QAbstractListModel;

    void setRows(std::vector<CreatorCollaborationRow> rows);
    const CreatorCollaborationRow &row(int index) const { return _rows[std::size_t(index)]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    std::vector<CreatorCollaborationRow> _rows;
};

// The list of collaborations: a click on a row opens it, its menu button hears the place below
// the button.
FittedListView *createCreatorCollaborationList(CreatorCollaborationModel *model,
                                               std::function<void(const CreatorCollaboration &)> open,
                                               std::function<void(const CreatorCollaboration &, QPoint)> menu);

} // namespace orvel
