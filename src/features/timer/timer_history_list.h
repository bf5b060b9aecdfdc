#pragma once

#include "domain/models/timer_history_entry.h"
#include "domain/models/timer_trash_entry.h"
#include "features/shared/widgets/fitted_list_view.h"

#include <QAbstractListModel>
#include <functional>
#include <optional>
#include <vector>

namespace orvel {

// One card of the history: a record, or a record in the trash with its trash row.
struct TimerHistoryCard {
    TimerHistoryEntry entry;
    std::optional<qint64> trashId{};
    std::optional<Instant> deletedAt{};
};

// The cards of one page. Button 0 edits (records) or restores (trash); button 1 moves to the
// trash (records) or deletes for good (trash).
class TimerHistoryModel : public QAbstractListModel {
public:
    static constexpr int keyRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    void setCards(std::vector<TimerHistoryCard> cards, bool trash);
    const TimerHistoryCard &card(int row) const { return _cards[std::size_t(row)]; }
    bool isTrash() const { return _trash; }
    // "timer-history-edit-routine:12", "timer-history-trash-…", "timer-history-restore-<trash id>",
    // "timer-history-delete-<trash id>".
    QString buttonKey(int row, int button) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    std::vector<TimerHistoryCard> _cards;
    bool _trash = false;
};

// The card's lines below the title: "Kategori · İş · Manuel", the span, the note when it holds
// more than blanks and, in the trash, the deletion time.
QStringList timerHistoryCardLines(const TimerHistoryCard &card);

FittedListView *createTimerHistoryList(TimerHistoryModel *model, std::function<void(int row, int button)> pressed);

} // namespace orvel
