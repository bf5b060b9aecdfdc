/*
 * Builds rows of an icon, two texts and an optional control, and stacks them in a card. The
 * constructor sets the subtitle through `setSubtitle` as later callers do, so the label and its
 * tooltip stay the same text. The tap action is fixed at construction and decides both the hand
 * cursor and whether a click does anything.
 */
#include "features/shared/widgets/settings_row.h"

#include "ui/widgets/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {

SettingsRow::SettingsRow(OrvelIcon icon, const QString &title, const QString &subtitle, QWidget *trailing,
                         int verticalInset, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), _onTap(std::move(onTap))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, verticalInset, 16, verticalInset);
    row->setSpacing(14);
    row->addWidget(new OrvelIconLabel(icon, palette().color(QPalette::PlaceholderText), 20), 0, Qt::AlignVCenter);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto *titleLabel = new ElidedLabel(title);
    titleLabel->setObjectName(u"settings-row-title"_s);
    _subtitle = new QLabel;
    _subtitle->setObjectName(u"settings-row-subtitle"_s);
    _subtitle->setWordWrap(true);
    _subtitle->setForegroundRole(QPalette::PlaceholderText);
    // Two lines at most; the whole text stays in the tooltip.
    _subtitle->setMaximumHeight(QFontMetrics(_subtitle->font()).lineSpacing() * 2);
    lines->addWidget(titleLabel);
    lines->addWidget(_subtitle);
    row->addLayout(lines, 1);
    // May be null, and the row then ends with its texts. Otherwise the layout makes the row its
    // parent, and the stretch of the texts pushes it to the far end.
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    if (_onTap)
        setCursor(Qt::PointingHandCursor);
    setSubtitle(subtitle);
}

void SettingsRow::setSubtitle(const QString &subtitle)
{
    _subtitle->setText(subtitle);
    _subtitle->setToolTip(subtitle);
}

QString SettingsRow::subtitle() const { return _subtitle->text(); }

void SettingsRow::mouseReleaseEvent(QMouseEvent *event)
{
    // The release can arrive after the pointer has left the row, so its position decides: dragging
    // off the row before letting go cancels the tap.
    if (_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        _onTap();
    QWidget::mouseReleaseEvent(event);
}

QWidget *settingsDivider(QWidget *parent)
{
    // The line sits in a holder that carries the side insets, because the card's own layout has no
    // side margins and its rows reach the full width.
    auto *holder = new QWidget(parent);
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(16, 0, 16, 0);
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    line->setBackgroundRole(QPalette::Mid);
    layout->addWidget(line);
    return holder;
}

SettingsCard::SettingsCard(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(0);
}

void SettingsCard::addRow(QWidget *row)
{
    // The count is read before it is raised, so the first row sees 0 and gets no divider; three
    // rows get two. The divider is made without a parent and adopted by the layout.
    if (_rows++ > 0)
        layout()->addWidget(settingsDivider());
    layout()->addWidget(row);
}

} // namespace orvel
