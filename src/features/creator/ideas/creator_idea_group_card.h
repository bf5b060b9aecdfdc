#pragma once

#include "features/creator/ideas/creator_idea_tile_list.h"
#include "features/shared/widgets/dashboard_card.h"

#include <QStringList>

class QLabel;

namespace orvel {

// A card of idea tiles ("creator-idea-group-", the section, "-" and the group key): over the
// tiles, the names of the records every idea of the group is linked to as chips, or
// "Envantere bağlanmamış fikirler" when there are none. Also the card of the finished ideas
// and of the search results, which have no header.
class CreatorIdeaGroupCard : public DashboardCard {
public:
    CreatorIdeaGroupCard(const QString &key, CreatorIdeaTileActions actions, bool inset, bool compact,
                         bool withHeader, QWidget *parent = nullptr);

    void setContent(const QStringList &deviceNames, std::vector<CreatorIdeaTile> tiles);
    void setRunningIdea(std::optional<qint64> ideaId) { _model->setRunningIdea(ideaId); }

    CreatorIdeaTileModel *model() const { return _model; }
    FittedListView *list() const { return _list; }

private:
    QWidget *_header = nullptr;
    CreatorIdeaTileModel *_model;
    FittedListView *_list;
    bool _compact;
};

} // namespace orvel
