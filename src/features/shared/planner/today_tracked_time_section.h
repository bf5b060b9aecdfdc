#pragma once

#include "domain/models/focus/today_focus_time.h"

#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace orvel {

class ScrollBandWatch;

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
//
// Inside a scroll area the tiles are built from the top down only as far as the view and one
// screen below it reach, the rest standing as room of about their height, and more as the view
// scrolls down to them: a long day has hundreds of rows, and building them all made the page
// slow to open.
class TodayTrackedTimeSection : public QWidget {
public:
    TodayTrackedTimeSection(const QString &sectionKey, const QString &emptyText, QWidget *parent = nullptr);

    void setEntries(std::vector<TodayFocusTime> entries, bool loading);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // A built tile's figures that move.
    struct Tile {
        QLabel *duration;
        QProgressBar *share;
    };
    bool _updateInPlace(const std::vector<TodayFocusTime> &entries);
    void _clear();
    // Builds the tiles that have come within reach of the view.
    void _buildInReach();
    void _followScrolling();

    QString _emptyText;
    QWidget *_card;
    QVBoxLayout *_cardLayout;
    // The shown entries; the first `_tiles.size()` of them are built.
    std::vector<TodayFocusTime> _entries;
    qint64 _scale = 1;
    std::vector<Tile> _tiles;
    // Where the last built tile ends in the card, as the tiles ask.
    int _builtBottom = 0;
    // The room of the tiles not built yet, last in the card.
    QWidget *_rest = nullptr;
    ScrollBandWatch *_band = nullptr;
};

} // namespace orvel
