/*
 * Turns an overtime score into colours, texts and a small badge widget. The constructor decides
 * once whether there is a badge: below the warning score it creates no labels, and painting and
 * recolouring are skipped. Otherwise _applyColor sets the one colour shared by icon, text, border
 * and tint, first at the end of construction and then on palette changes.
 */
#include "features/shared/overtime_warning.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "features/shared/text_styles.h"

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

// Maps a score of 45 to 0.45; the clamp keeps scores outside 0..100 from mixing beyond either end
// colour. Dividing by 100.0 avoids integer division, which would give 0 for every score from 0 to
// 99.
double severity(int score) { return std::clamp(score / 100.0, 0.0, 1.0); }

} // namespace

namespace overtime {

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

} // namespace overtime

QColor overtimeTextColor(const OrvelTheme &theme, int score)
{
    const QColor body = theme.colors().mutedText;
    if (score < 1)
        return body;
    // The floor makes even a small score visible: 1 gives 0.35 + 0.65 * 0.01 = 0.3565, 50 gives
    // 0.675 and 100 gives the full error colour.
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
    if (score < overtime::kWarningScore) {
        // A fixed size of zero keeps the widget from taking room in its parent's layout.
        setFixedSize(0, 0);
        return;
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(overtime::badgeToolTip(score));
    _icon = new QLabel(this);
    _icon->setFixedSize(kBadgeIconSize, kBadgeIconSize);
    _text = new QLabel(overtime::badgeText(score, compact), this);
    QFont bold = smallLabelFont(font());
    bold.setWeight(QFont::Bold);
    _text->setFont(bold);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 3, 8, 3);
    row->setSpacing(4);
    row->addWidget(_icon);
    row->addWidget(_text);
    _applyColor();
}

void OvertimeWarning::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The text label is tested because a palette change also reaches a widget that shows no badge.
    // _applyColor changes only the label's palette, so it does not trigger this branch again.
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
    // The one-pixel pen is centred on the outline; moving it in by half a pixel keeps the whole
    // stroke inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kBadgeCornerRadius, kBadgeCornerRadius);
}

void OvertimeWarning::_applyColor()
{
    _color = overtime::badgeColor(OrvelTheme::of(palette()), _signal.score());
    _icon->setPixmap(orvelIconPixmap(OrvelIcon::warning, _color, kBadgeIconSize));
    QPalette colored = _text->palette();
    colored.setColor(QPalette::WindowText, _color);
    _text->setPalette(colored);
    update();
}

} // namespace orvel
