#pragma once

#include "providers/container/provider_subscription.h"
#include "domain/models/focus/focus_candidate.h"
#include "features/focus/focus_shared_panels_rules.h"

#include <QWidget>
#include <functional>

class QHBoxLayout;
class QLabel;
class QSpacerItem;
class QVBoxLayout;

namespace orvel {

class ElidedLabel;
class OrvelIconButton;
class ProviderContainer;

namespace detail {
class FocusCandidateOpenArea;
class FocusScoreBar;
class FocusScoreChip;
} // namespace detail

// One ranked candidate as the focus panels draw it: the kind's icon, the title with its score,
// the detail line and a bar of the score against the panel's best, all one area that opens the
// candidate, and the timer's play or stop button. The tile follows only whether the timer runs
// on its own candidate, so a ticking timer leaves it alone. Keyed "focus-candidate-" with the
// kind ("task", "routine", "idea") and the id; the container must outlive it.
class FocusCandidateTile : public QWidget {
public:
    FocusCandidateTile(const ProviderContainer &container, FocusCandidate candidate, qint64 highestScore, bool compact,
                       std::function<void()> start, std::function<void()> open, QWidget *parent = nullptr);
    ~FocusCandidateTile() override;

    const FocusCandidate &candidate() const { return _candidate; }
    bool compact() const { return _compact; }
    void setCompact(bool compact);
    void setLines(FocusGridCellLines lines);
    FocusGridCellLines lines() const { return _lines; }
    bool isRunning() const { return _running; }
    // How full the score bar is, 0 to 1.
    double scoreShare() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _applyCompact();
    void _showRunning();
    void _paintKindIcon();

    FocusCandidate _candidate;
    bool _compact;
    bool _running = false;
    FocusGridCellLines _lines;

    QHBoxLayout *_row;
    QVBoxLayout *_texts;
    QSpacerItem *_iconGap;
    QSpacerItem *_titleGap;
    QSpacerItem *_barGap;
    QLabel *_kindIcon;
    ElidedLabel *_title;
    detail::FocusScoreChip *_score;
    ElidedLabel *_detail;
    detail::FocusScoreBar *_bar;
    detail::FocusCandidateOpenArea *_open;
    OrvelIconButton *_timerButton;
    ProviderSubscription _timer;
};

} // namespace orvel
