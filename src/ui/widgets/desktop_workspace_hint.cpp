/*
 * Lays out an icon and an eliding message in a frame of fixed height, and derives the icon's and
 * the border's colours from the palette. The constructor colours them once, and changeEvent does
 * so again after each palette change.
 */
#include "ui/widgets/desktop_workspace_hint.h"

#include "ui/widgets/elided_label.h"
#include "ui/widgets/orvel_icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kHintHeight = 40;
constexpr int kHintIconSize = 18;
constexpr int kHintTextPixelSize = 12; // the theme's small body size

} // namespace

DesktopWorkspaceHint::DesktopWorkspaceHint(const QString &message, QWidget *parent)
    : QFrame(parent), _icon(new QLabel(this)), _message(new ElidedLabel(message, this))
{
    setObjectName(u"workspace-hint"_s);
    setFixedHeight(kHintHeight);
    // Ignored lets the parent decide the width, so a long message cannot widen the page.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    _icon->setFixedSize(kHintIconSize, kHintIconSize);
    QFont small = _message->font();
    small.setPixelSize(kHintTextPixelSize);
    _message->setFont(small);
    _message->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    row->addWidget(_icon);
    row->addWidget(_message, 1);
    _applyColors();
}

void DesktopWorkspaceHint::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        _applyColors();
}

void DesktopWorkspaceHint::_applyColors()
{
    const QPalette colors = palette();
    // The pixmap has its colour painted in, so it must be made anew for a new palette.
    _icon->setPixmap(orvelIcon(OrvelIcon::info, colors.color(QPalette::PlaceholderText)).pixmap(kHintIconSize));
    // The id selector keeps the border on this frame. Style sheets reach child widgets too, and a
    // bare rule would also box the labels.
    const QString styled = u"#workspace-hint { border: 1px solid %1; border-radius: 8px; }"_s.arg(
        colors.color(QPalette::Mid).name());
    // Setting a style sheet can itself bring on another change event, so an unchanged sheet is not
    // set again.
    if (styleSheet() != styled)
        setStyleSheet(styled);
}

} // namespace orvel
