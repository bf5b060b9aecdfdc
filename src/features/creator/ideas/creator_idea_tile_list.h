#pragma once

#include "domain/models/creator/creator_content_idea.h"
#include "domain/models/creator/creator_stats.h"
#include "features/shared/widgets/fitted_list_view.h"

#include <QAbstractListModel>
#include <functional>
#include <optional>
#include <vector>

namespace orvel {

// One idea tile: the idea with the statistics the list shows beside it.
struct CreatorIdeaTile {
    CreatorContentIdea idea;
    CreatorIdeaStats stats{};
    bool highlighted = false;
};

// The buttons of a tile, by their number in the list's clicks (-1 is the tile itself).
enum class CreatorIdeaTileButton { timer = 0, critical = 1, finish = 2, menu = 3 };

// What a tile's actions do; the list only reports them.
struct CreatorIdeaTileActions {
    std::function<void(const CreatorContentIdea &)> open;
    std::function<void(const CreatorContentIdea &)> edit;
    std::function<void(const CreatorContentIdea &)> remove;
    std::function<void(const CreatorContentIdea &)> finishOrReopen;
    std::function<void(const CreatorContentIdea &)> toggleCritical;
    std::function<void(const CreatorContentIdea &)> toggleTimer;
};

// The tiles of one card. A row's key role is "creator-idea-title-" and the id; the highlighted
// tile also answers "calendar-highlight-idea-" and the id in its highlight role.
class CreatorIdeaTileModel : public QAbstractListModel {
public:
    static constexpr int keyRole = Qt::UserRole + 1;
    static constexpr int highlightRole = Qt::UserRole + 2;
    static constexpr int detailRole = Qt::UserRole + 3;

    explicit CreatorIdeaTileModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    void setTiles(std::vector<CreatorIdeaTile> tiles);
    // The idea the focus timer runs on; its tile shows the stop button.
    void setRunningIdea(std::optional<qint64> ideaId);

    const CreatorIdeaTile &tile(int row) const { return _tiles[std::size_t(row)]; }
    bool isRunning(int row) const;
    std::optional<int> highlightedRow() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    std::vector<CreatorIdeaTile> _tiles;
    std::optional<qint64> _running;
};

// A list of idea tiles, as tall as its tiles; `inset` indents the tiles of a group card and
// `compact` puts the buttons under the texts. The model must outlive the list.
FittedListView *createCreatorIdeaTileList(CreatorIdeaTileModel *model, CreatorIdeaTileActions actions, bool inset,
                                          bool compact);

// What a tile's button says.
QString creatorIdeaTileToolTip(CreatorIdeaTileButton button, const CreatorContentIdea &idea, bool running);

} // namespace orvel
