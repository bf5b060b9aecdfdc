#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace orvel::testing {

// Counts the paint events `widget` receives from its construction on, to tell which parts of
// a screen an update drew again.
class WidgetPaintCounter : public QObject {
public:
    explicit WidgetPaintCounter(QWidget *widget) { widget->installEventFilter(this); }

    int paints() const { return _paints; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++_paints;
        return false;
    }

private:
    int _paints = 0;
};

} // namespace orvel::testing
