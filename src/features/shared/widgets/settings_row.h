#pragma once

#include "ui/widgets/orvel_icons.h"

#include <QFrame>
#include <QWidget>
#include <functional>

class QLabel;

namespace orvel {

class ElidedLabel;

// One row of the settings cards: a 20 px icon in the subdued text colour, a one-line title and a
// subtitle of at most two lines (both cut with an ellipsis), and the row's own control at the end.
// With a tap action the whole row answers a click.
class SettingsRow : public QWidget {
public:
    SettingsRow(OrvelIcon icon, const QString &title, const QString &subtitle, QWidget *trailing,
                int verticalInset = 10, std::function<void()> onTap = {}, QWidget *parent = nullptr);

    void setSubtitle(const QString &subtitle);
    QString subtitle() const;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *_subtitle;
    std::function<void()> _onTap;
};

// The one-pixel line between two rows, 16 px in from both sides.
QWidget *settingsDivider(QWidget *parent = nullptr);

// A card of rows with a divider between every two.
class SettingsCard : public QFrame {
public:
    explicit SettingsCard(QWidget *parent = nullptr);
    void addRow(QWidget *row);

private:
    int _rows = 0;
};

} // namespace orvel
