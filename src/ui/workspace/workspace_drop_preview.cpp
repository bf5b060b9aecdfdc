/*
 * Marks the half of the parent widget that a drag would drop into. showFor() drives it: a pane
 * number places, names and raises the widget, and no pane clears the name and hides it. Painting
 * then depends only on the widget's own size and the theme colour, so the geometry set there
 * decides what is drawn.
 */
#include "ui/workspace/workspace_drop_preview.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kPreviewInset = 8;
constexpr qreal kPreviewRadius = 10;
constexpr double kPreviewTint = 0.16;
constexpr int kPreviewIconSize = 40;

} // namespace

WorkspaceDropPreview::WorkspaceDropPreview(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void WorkspaceDropPreview::showFor(std::optional<int> pane)
{
    _pane = pane;
    if (!pane) {
        setObjectName({});
        hide();
        return;
    }
    setObjectName(u"workspace-drag-preview-"_s + (*pane == 0 ? u"left"_s : u"right"_s));
    const QWidget *workspace = parentWidget();
    const int half = workspace->width() / 2;
    // The right half is placed from the right edge, so an odd width leaves its spare pixel in the
    // middle: at 801 the halves span 0 to 399 and 401 to 800.
    setGeometry(*pane == 0 ? 0 : workspace->width() - half, 0, half, workspace->height());
    show();
    raise();
    update();
}

void WorkspaceDropPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(kPreviewInset, kPreviewInset, -kPreviewInset, -kPreviewInset);
    QColor tint = OrvelTheme::primary();
    tint.setAlphaF(float(kPreviewTint));
    QPainterPath shape;
    shape.addRoundedRect(box, kPreviewRadius, kPreviewRadius);
    painter.fillPath(shape, tint);
    painter.setPen(QPen(OrvelTheme::primary(), 1.5));
    painter.drawPath(shape);
    const QPixmap icon = orvelIcon(OrvelIcon::splitView, OrvelTheme::primary()).pixmap(kPreviewIconSize);
    // A pixmap counts device pixels: 80 at a ratio of 2 must be drawn 40 wide to stay centred at
    // its intended size.
    const QSizeF iconSize = QSizeF(icon.size()) / icon.devicePixelRatio();
    painter.drawPixmap(QRectF(box.center() - QPointF(iconSize.width(), iconSize.height()) / 2, iconSize), icon,
                       QRectF(icon.rect()));
}

} // namespace orvel
