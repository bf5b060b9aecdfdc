#include "ui/theme/orvel_style.h"

#include "ui/theme/orvel_theme.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>

using namespace Qt::StringLiterals;

namespace orvel {

OrvelStyle::OrvelStyle() : QProxyStyle(QStyleFactory::create(u"Fusion"_s)) {}

void OrvelStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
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
