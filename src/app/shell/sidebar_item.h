#pragma once

#include "ui/widgets/orvel_icons.h"

#include <QAbstractButton>
#include <functional>

namespace orvel {

// One entry of the sidebar: its icon and, unless compact, its label, answering a tap anywhere
// on it. A selected entry shows both in the primary colour on a light tint of it, the label in
// a heavier weight. A compact entry centres its icon and carries its label as tooltip.
class SidebarItem : public QAbstractButton {
public:
    SidebarItem(bool compact, bool dense, OrvelIcon icon, const QString &label, bool selected,
                std::function<void()> onTap, QWidget *parent = nullptr);

    bool isSelected() const { return _selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // Return and Enter open the section as Space does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QFont _labelFont() const;

    bool _compact;
    bool _dense;
    OrvelIcon _icon;
    bool _selected;
};

} // namespace orvel
