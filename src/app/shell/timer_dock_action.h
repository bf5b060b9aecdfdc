#pragma once

#include "ui/widgets/orvel_icons.h"

#include <QAbstractButton>
#include <functional>

namespace orvel {

// A square icon button of the timer dock, its text as tooltip, 28 px unless told otherwise.
// Plain: the icon in a muted colour on no background; emphasised: in the primary colour on a
// light tint of it; tonal: in the text colour on a tint of the primary colour. Without a press
// callback it is shown disabled.
class TimerDockAction : public QAbstractButton {
public:
    enum class Look { plain, emphasised, tonal };

    static constexpr int size = 28;

    TimerDockAction(OrvelIcon icon, const QString &toolTip, Look look, std::function<void()> onPress,
                    int side = size, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {_side, _side}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    OrvelIcon _icon;
    Look _look;
    int _side;
};

} // namespace orvel
