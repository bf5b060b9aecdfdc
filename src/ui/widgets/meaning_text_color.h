#pragma once

#include <QColor>

class QWidget;

namespace orvel {

// Keeps the text of `widget` in `color`, a colour with a meaning, as it reads as text on the theme
// in place (OrvelTheme::asText), through every theme switch; a colour of the theme in place (its
// error colour) becomes the same colour of the next theme. Called again, the new colour holds.
void setMeaningTextColor(QWidget &widget, const QColor &color);

} // namespace orvel
