#pragma once

#include "ui/widgets/orvel_icons.h"

#include <QAbstractButton>
#include <QLabel>

namespace orvel {

// The colour roles of the today page's icons.
enum class TodayTone { muted, text, accent, error };

// One of the program's icons in a colour role, drawn again when the theme changes.
class TodayIconLabel : public QLabel {
public:
    TodayIconLabel(OrvelIcon icon, TodayTone tone, int size, QWidget *parent = nullptr);

    void setIcon(OrvelIcon icon, TodayTone tone);
    OrvelIcon icon() const { return _icon; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void _paint();

    OrvelIcon _icon;
    TodayTone _tone;
    int _size;
};

// A square icon button of the today page: bare, or filled tonal (a tint of the accent). Its
// tooltip names what it does; a disabled one is drawn faded.
class TodayActionButton : public QAbstractButton {
public:
    enum class Look { plain, tonal };

    TodayActionButton(OrvelIcon icon, const QString &toolTip, Look look, QWidget *parent = nullptr);

    void setAction(OrvelIcon icon, const QString &toolTip);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    OrvelIcon _icon;
    Look _look;
};

// The timer button of a row or card: stop while the timer runs on its item, play otherwise.
class TodayTimerButton : public TodayActionButton {
public:
    explicit TodayTimerButton(bool running, Look look = Look::plain, QWidget *parent = nullptr);

    void setRunning(bool running);
};

// An empty ring in the muted colour: an item not yet done, a task that is not the focus.
class TodayRingMark : public QWidget {
public:
    explicit TodayRingMark(int size, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The colour of a tone in `palette`.
QColor todayToneColor(const QPalette &palette, TodayTone tone);

} // namespace orvel
