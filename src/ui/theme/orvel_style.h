#pragma once

#include <QProxyStyle>

namespace orvel {

// The Fusion style with the few things it draws from the window colour alone, which on the
// dark theme vanish into the cards: a check box's frame takes the theme's control outline, and a
// drop-down's arrow is a chevron inside the field's own frame instead of a bevelled button over it.
// A focused button, however it is filled, and a focused drop-down show a ring.
class OrvelStyle : public QProxyStyle {
public:
    OrvelStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
};

// Makes the program's style the application's, once; the palette and the style sheet follow it.
void useOrvelStyle();

} // namespace orvel
