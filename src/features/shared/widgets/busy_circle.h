#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QTimer>
#include <QWidget>

class QPainter;

namespace orvel {

// The one progress circle of the program: three quarters of a ring of
// `stroke` width inside `box`, turned by `phase` degrees.
void paintBusyCircle(QPainter &painter, const QRectF &box, qreal stroke, const QColor &color, int phase = 0);
// The circle as an icon, `size` logical pixels square (for a button whose icon it replaces).
QPixmap busyCirclePixmap(int size, qreal stroke, const QColor &color);

// A turning progress circle in the accent colour, `size` pixels square; it turns only while shown.
class BusyCircle : public QWidget {
public:
    explicit BusyCircle(int size, qreal stroke = 2, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    qreal _stroke;
    int _phase = 0;
    QTimer _turn;
};

} // namespace orvel
