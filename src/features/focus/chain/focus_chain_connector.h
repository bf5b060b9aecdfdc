#pragma once

#include "features/shared/planner/semantic_timeline.h"

#include <QColor>
#include <QWidget>

namespace orvel {

// What stands between two neighbouring chains, drawn by itself: the time from the earlier
// chain's end to the later one's start («4 dk ara», «1 dk çakışma», "hemen"), in the error
// colour for an overlap and the outline colour otherwise. Across a vertical timeline a 2 px bar
// with the text beside it; on a horizontal one a 72 px column of the text over a line broken
// by a chevron (a warning sign for an overlap).
class FocusChainConnector : public QWidget {
public:
    FocusChainConnector(SemanticTimelineAxis axis, qint64 gapMicroseconds, QWidget *parent = nullptr);

    // Repaints only when the text or the kind of gap changes.
    void setGap(qint64 gapMicroseconds);

    const QString &label() const { return _label; }
    bool isOverlap() const { return _gap < 0; }
    QColor color() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SemanticTimelineAxis _axis;
    qint64 _gap = 0;
    QString _label;
};

} // namespace orvel
