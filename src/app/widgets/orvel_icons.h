#pragma once

#include <QColor>
#include <QIcon>
#include <QToolButton>

namespace orvel {

// The line icons of the workspace chrome, drawn by the program so that they look the same
// on every desktop.
enum class OrvelIcon { add, back, forward, more, splitView, singlePane, swapPanes, tab, close, search, info };

// The icon in `color`; its disabled form in the same colour, faded.
QIcon orvelIcon(OrvelIcon icon, const QColor &color);

// A flat tool button showing one of the icons in the palette's button text colour, redrawn
// when the palette changes (a theme switch), at least `minimum` pixels square.
class OrvelIconButton : public QToolButton {
public:
    OrvelIconButton(OrvelIcon icon, const QString &toolTip, QWidget *parent = nullptr, int minimum = 30);

    void setIconKind(OrvelIcon icon);

protected:
    void changeEvent(QEvent *event) override;

private:
    void _paintIcon();

    OrvelIcon _icon;
};

} // namespace orvel
