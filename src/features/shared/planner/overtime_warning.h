#pragma once

#include "domain/services/overtime_signal.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;
class QPainter;

namespace orvel {

class OrvelTheme;

// The colours and texts of an overtime score (0..100).
namespace overtime {

// Below this score nothing warns.
inline constexpr int kWarningScore = 30;

// From the theme's error colour towards Material red 900 as the score climbs to 100.
QColor badgeColor(const OrvelTheme &theme, int score);
QString badgeText(int score, bool compact);
QString badgeToolTip(int score);

// The compact badge drawn straight onto a row of a painted list: its size, and the badge
// itself in `rect`, in the bold small label form of `base`.
QSize compactBadgeSize(const QFont &base, int score);
void paintCompactBadge(QPainter &painter, const QRect &rect, int score, const QFont &base, const OrvelTheme &theme);

} // namespace overtime

// The colour in which a screen writes a figure that carries an overtime score: the medium
// body colour below 1, otherwise that colour already 35 % of the way to the error colour,
// reaching it at 100.
QColor overtimeTextColor(const OrvelTheme &theme, int score);
QColor overtimeTextColor(const QWidget &context, int score);

// A small badge "SÜRE UYARISI · 45/100" (or "Süre uyarısı · 45/100" compact) tinted by the
// score, with its explanation as tooltip; nothing below a score of 30. Follows the theme.
class OvertimeWarning : public QWidget {
public:
    OvertimeWarning(OvertimeSignal signal, bool compact, QWidget *parent = nullptr);

    // The badge's colour; invalid while nothing is shown.
    QColor color() const { return _color; }
    // The badge's text; null while nothing is shown.
    QLabel *textLabel() const { return _text; }

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void _applyColor();

    OvertimeSignal _signal;
    QColor _color;
    QLabel *_icon = nullptr;
    QLabel *_text = nullptr;
};

} // namespace orvel
