#include "ui/theme/orvel_style.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr qreal kFocusRingWidth = 2;

} // namespace

OrvelStyle::OrvelStyle() : QProxyStyle(QStyleFactory::create(u"Fusion"_s)) {}

void OrvelStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
    if (element == PE_FrameFocusRect && qobject_cast<const QAbstractButton *>(widget)) {
        // A ring inside the button's edge: a line in its text colour with one in the card colour
        // inside it, so that one of the two stands out on any fill, the accent's included (the
        // accent ring Fusion draws vanishes into a filled button). Shown whenever the button has
        // the focus, so the one Return presses is plain from the moment a dialog opens. A push
        // button's ring follows its own edge; a check box's goes round its label, clear of the box.
        const QRectF edge = qobject_cast<const QPushButton *>(widget) ? QRectF(widget->rect())
                                                                     : QRectF(option->rect).adjusted(-3, -3, 3, 3);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(option->palette.color(widget->foregroundRole()), kFocusRingWidth));
        painter->drawRoundedRect(edge.adjusted(2, 2, -2, -2), 6, 6);
        painter->setPen(QPen(option->palette.color(QPalette::Base), kFocusRingWidth));
        painter->drawRoundedRect(edge.adjusted(4, 4, -4, -4), 4, 4);
        painter->restore();
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // Fusion's keyboard-focus frame is already in the accent.
    const bool focusFrame = option->state.testFlag(State_HasFocus) && option->state.testFlag(State_KeyboardFocusChange);
    if (element != PE_IndicatorCheckBox || focusFrame)
        return;
    // Over the frame Fusion drew, in the same place.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->translate(0.5, 0.5);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(OrvelTheme::of(option->palette).colors().controlOutline);
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

void OrvelStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                    const QWidget *widget) const
{
    const auto *box = qstyleoption_cast<const QStyleOptionComboBox *>(option);
    if (control != CC_ComboBox || !box || box->editable) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // A field like the text fields: a rounded frame in the control outline, the accent when it has
    // the focus, and a chevron inside it.
    const ThemeColors &colors = OrvelTheme::of(option->palette).colors();
    const bool enabled = option->state.testFlag(State_Enabled);
    const bool focused = option->state.testFlag(State_HasFocus);
    const QColor frame = !enabled                                  ? colors.outline
                         : focused                                 ? OrvelTheme::of(option->palette).accentText()
                         : option->state.testFlag(State_MouseOver) ? colors.mutedText
                                                                   : colors.controlOutline;
    // Focused, the frame is a ring twice as wide, as the text fields' is: the accent alone is
    // hardly darker than the control outline.
    const qreal width = focused ? kFocusRingWidth : 1;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(frame, width));
    painter->setBrush(option->palette.color(QPalette::Base));
    painter->drawRoundedRect(QRectF(option->rect).adjusted(width / 2, width / 2, -width / 2, -width / 2), 8, 8);
    painter->restore();

    constexpr int kArrowSize = 16;
    QRect arrow(0, 0, kArrowSize, kArrowSize);
    arrow.moveCenter(proxy()->subControlRect(control, option, SC_ComboBoxArrow, widget).center());
    const QColor ink = enabled ? colors.mutedText : option->palette.color(QPalette::Disabled, QPalette::Text);
    painter->drawPixmap(arrow, orvelIconPixmap(OrvelIcon::expandMore, ink, kArrowSize));
}

void useOrvelStyle()
{
    // The application deletes a style that another one replaces.
    static QPointer<QStyle> installed;
    if (installed)
        return;
    installed = new OrvelStyle;
    QApplication::setStyle(installed);
}

} // namespace orvel
