#pragma once

#include "domain/models/focus/today_focus_time.h"

#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace orvel {

// Nesting indents a tracked-time tile 18 px per level, for at most four levels.
int trackedTimeIndent(qint64 depth);
// How full a tile's bar is: its seconds against the largest of the list (at least 1).
double trackedTimeShare(qint64 seconds, qint64 scale);
qint64 trackedTimeScale(const std::vector<TodayFocusTime> &entries);

// The card "Bugün tutulan süreler" under its title, keyed by `sectionKey` (its objectName):
// while loading an indeterminate bar, without entries `emptyText`, otherwise one tile per
// entry with the kind's icon, the title over the subtitle, the duration and a thin bar. New
// entries that differ from the shown ones only in their seconds (a running timer's second)
// keep the tiles and change only their durations and bars.
class TodayTrackedTimeSection : public QWidget {
public:
    TodayTrackedTimeSection(const QString &sectionKey, const QString &emptyText, QWidget *parent = nullptr);

    void setEntries(std::vector<TodayFocusTime> entries, bool loading);

private:
    // What a shown tile draws from its entry, beside the figures that move.
    struct Tile {
        TodayFocusTime entry;
        QLabel *duration;
        QProgressBar *share;
    };
    bool _updateInPlace(const std::vector<TodayFocusTime> &entries);

    QString _emptyText;
    QWidget *_card;
    QVBoxLayout *_cardLayout;
    std::vector<Tile> _tiles;
};

} // namespace orvel
