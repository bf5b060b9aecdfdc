#pragma once

#include "domain/models/focus/work_time_row.h"
#include "features/focus/focus_open_target.h"

#include <QColor>
#include <QWidget>
#include <optional>

namespace orvel {

class OvertimeWarning;

// One row of a work time card, drawn by itself: the name with the row's time at its end, an
// overtime badge from a score of 30, the session line and a bar of the row's share. A
// subcategory is dense (smaller text, thinner bar) and indented 22 px a level. Category and
// platform rows open their target on a click; the others are not tappable.
class FocusWorkTimeBar : public QWidget {
public:
    explicit FocusWorkTimeBar(FocusOpenTarget onOpenTarget, QWidget *parent = nullptr);

    // Shows `row` with its bar filled to `fraction` (clamped to 0..1); an unchanged row and
    // fraction repaint nothing.
    void setRow(const WorkTimeRow &row, double fraction);

    // What the row shows.
    QString labelText() const;
    QString durationText() const;
    QString sessionText() const;
    double fillFraction() const { return _fraction; }
    QColor fillColor() const;
    bool isDense() const;
    bool isTappable() const;
    // The badge, null below the warning score.
    OvertimeWarning *warning() const { return _warning; }
    // The bar's track.
    QRect barRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QFont _labelFont() const;
    QFont _durationFont() const;
    QFont _sessionFont() const;
    // The top of the session line, below the name and the badge.
    int _sessionTop() const;
    void _placeWarning();

    FocusOpenTarget _onOpenTarget;
    std::optional<WorkTimeRow> _row;
    double _fraction = 0;
    int _score = 0;
    OvertimeWarning *_warning = nullptr;
    bool _pressed = false;
};

} // namespace orvel
