#pragma once

#include "ui/widgets/orvel_icons.h"

#include <QAbstractButton>
#include <QString>

namespace orvel {

// A switch of the tasks page's toolbar, 40 px high, in one of two forms: labelled (icon and
// text in an outlined box) or a 40 × 40 icon with a tool tip. Selected, it is drawn in the
// accent on a 10 % tint of it; otherwise in the muted text colour.
class TasksPageToolbarControl : public QAbstractButton {
public:
    TasksPageToolbarControl(const QString &key, OrvelIcon icon, QWidget *parent = nullptr);

    void setLabelled(bool labelled);
    bool isLabelled() const { return _labelled; }
    void setSelected(bool selected);
    bool isSelected() const { return _selected; }
    // The label of the labelled form and the tool tip of the icon form.
    void setTexts(const QString &label, const QString &toolTip);
    QString label() const { return text(); }

    QSize sizeFor(bool labelled) const;
    QSize sizeHint() const override { return sizeFor(_labelled); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void _applyToolTip();

    OrvelIcon _icon;
    QString _iconToolTip;
    bool _labelled = false;
    bool _selected = false;
    bool _hovered = false;
};

} // namespace orvel
