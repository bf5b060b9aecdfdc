/*
 * Shows the overtime warning in two forms: a widget made of labels, and a compact badge painted
 * straight into a list row. Both take their font, insets, colour and wording from the same
 * helpers, so they keep the same look. A painted list asks compactBadgeSize for the room and then
 * passes paintCompactBadge a rectangle of that size with the same score and base font.
 */
#include "features/shared/planner/overtime_warning.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "features/shared/document/text_styles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QColor kMaterialRed900(0xB7, 0x1C, 0x1C);
constexpr double kOvertimeWarningTintOpacity = 0.12;
constexpr qreal kBadgeCornerRadius = 6;
constexpr int kBadgeIconSize = 14;
// Any positive score tints a figure by this much of the way to the error colour.
constexpr double kTextTintFloor = 0.35;

double severity(int score) { return std::clamp(score / 100.0, 0.0, 1.0); }

// Measuring, painting and the widget's label all get their font here. If one of them used another
// font, the measured width would no longer fit the text.
QFont badgeFont(const QFont &base)
{
    QFont bold = smallLabelFont(base);
    bold.setWeight(QFont::Bold);
    return bold;
}

constexpr int kBadgeLeftInset = 6;
constexpr int kBadgeRightInset = 8;
constexpr int kBadgeVerticalInset = 3;
constexpr int kBadgeGap = 4;

} // namespace

namespace overtime {

// The error colour is the starting point, so a badge at the threshold of 30 is already 0.3 of the
// way to the dark red.
QColor badgeColor(const OrvelTheme &theme, int score) { return mixColors(theme.error(), kMaterialRed900, severity(score)); }

QString badgeText(int score, bool compact)
{
    return (compact ? u"Süre uyarısı · "_s : u"SÜRE UYARISI · "_s) + QString::number(score) + u"/100"_s;
}

QString badgeToolTip(int score)
{
    return u"Uyarı puanı: "_s + QString::number(score)
           + u"/100. Öncelik ile tahmini süreye ya da sabit referans eşiğine göre hesaplanan sezgisel uyarıdır; "
             "ölçülen üretkenlik değildir."_s;
}

// The width is 6 + 14 + 4 + 8 = 32 pixels plus the text. The height is the taller of icon and text
// plus 6, so a text 16 pixels high gives 22.
QSize compactBadgeSize(const QFont &base, int score)
{
    const QFontMetrics metrics(badgeFont(base));
    return {kBadgeLeftInset + kBadgeIconSize + kBadgeGap + metrics.horizontalAdvance(badgeText(score, true))
                + kBadgeRightInset,
            std::max(kBadgeIconSize, metrics.height()) + 2 * kBadgeVerticalInset};
}

void paintCompactBadge(QPainter &painter, const QRect &rect, int score, const QFont &base, const OrvelTheme &theme)
{
    const QColor color = badgeColor(theme, score);
    QColor tint = color;
    tint.setAlphaF(float(kOvertimeWarningTintOpacity));
    // The painter belongs to the caller, which goes on using it; its pen, brush, font and render
    // hint are put back by the restore at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1));
    painter.setBrush(tint);
    painter.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), kBadgeCornerRadius, kBadgeCornerRadius);
    // QRect::center rounds down for an even height, and the + 1 makes up for it. In a rectangle 22
    // high from y = 0 the centre is 10, so the icon starts at 10 - 7 + 1 = 4 and leaves 4 pixels
    // above and below.
    const QRect icon(rect.left() + kBadgeLeftInset, rect.center().y() - kBadgeIconSize / 2 + 1, kBadgeIconSize,
                     kBadgeIconSize);
    painter.drawPixmap(icon, orvelIconPixmap(OrvelIcon::warning, color, kBadgeIconSize));
    painter.setFont(badgeFont(base));
    // QRect::right is the last pixel inside, hence the + 1. With the rectangle at x = 0 the icon
    // covers 6 to 19 and the text starts at 24; its box runs to the right edge, where the measured
    // right inset of 8 stays free.
    painter.drawText(QRect(icon.right() + 1 + kBadgeGap, rect.top(), rect.right() - icon.right() - kBadgeGap, rect.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, badgeText(score, true));
    painter.restore();
}

} // namespace overtime

QColor overtimeTextColor(const OrvelTheme &theme, int score)
{
    const QColor body = theme.colors().mutedText;
    if (score < 1)
        return body;
    // A score of 30 mixes in 0.35 + 0.65 * 0.3 = 0.545 of the error colour.
    return mixColors(body, theme.error(), kTextTintFloor + (1 - kTextTintFloor) * severity(score));
}

QColor overtimeTextColor(const QWidget &context, int score)
{
    return overtimeTextColor(OrvelTheme::of(context.palette()), score);
}

OvertimeWarning::OvertimeWarning(OvertimeSignal signal, bool compact, QWidget *parent)
    : QWidget(parent), _signal(signal)
{
    const int score = _signal.score();
    // Returning here leaves both label pointers null, which the event handlers and textLabel()
    // callers read as "no badge".
    if (score < overtime::kWarningScore) {
        setFixedSize(0, 0);
        return;
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(overtime::badgeToolTip(score));
    _icon = new QLabel(this);
    _icon->setFixedSize(kBadgeIconSize, kBadgeIconSize);
    _text = new QLabel(overtime::badgeText(score, compact), this);
    _text->setFont(badgeFont(font()));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kBadgeLeftInset, kBadgeVerticalInset, kBadgeRightInset, kBadgeVerticalInset);
    row->setSpacing(kBadgeGap);
    row->addWidget(_icon);
    row->addWidget(_text);
    _applyColor();
}

void OvertimeWarning::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && _text)
        _applyColor();
}

void OvertimeWarning::paintEvent(QPaintEvent *)
{
    if (!_text)
        return;
    QColor tint = _color;
    tint.setAlphaF(float(kOvertimeWarningTintOpacity));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(_color, 1));
    painter.setBrush(tint);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kBadgeCornerRadius, kBadgeCornerRadius);
}

void OvertimeWarning::_applyColor()
{
    // Reads the theme from the current palette each time instead of storing it, so a theme change
    // reaches icon, text and border together.
    _color = overtime::badgeColor(OrvelTheme::of(palette()), _signal.score());
    _icon->setPixmap(orvelIconPixmap(OrvelIcon::warning, _color, kBadgeIconSize));
    QPalette colored = _text->palette();
    colored.setColor(QPalette::WindowText, _color);
    _text->setPalette(colored);
    update();
}

} // namespace orvel
