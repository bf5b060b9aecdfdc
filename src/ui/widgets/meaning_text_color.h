#pragma once

#include <QColor>

class QWidget;

namespace orvel {

// Keeps the text of `widget` in `color`, a colour with a meaning, as it reads as text on the theme
// in place (OrvelTheme::asText), through every theme switch. Called again, the new colour holds.
void setMeaningTextColor(QWidget &widget, const QColor &color);

} // namespace orvel
