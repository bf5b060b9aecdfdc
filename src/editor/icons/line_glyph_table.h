#pragma once

#include "editor/icons/line_glyph.h"

#include <vector>

namespace orvel {

// One glyph as the painter reads it: its parts, drawn one after the other, each a run of
// commands on the 24-unit grid, numbers separated by spaces:
//   M x y, L x y, Q x1 y1 x y, C x1 y1 x2 y2 x y, A x y w h start sweep (an arc of the ellipse in
//   the rectangle, joined to the point before), Z (closes the figure);
//   O x y w h start sweep (an arc on its own), E cx cy rx ry (an ellipse), R x y w h radius (a
//   rectangle, rounded unless the radius is 0), P x y (a round dot of the pen's width);
//   T x y w h pixels style text (the one-word text centred in the rectangle, style n, b or i);
//   F (what follows is filled, not stroked), B (filled and stroked), S (stroked again),
//   U (the shapes so far are drawn as their united outline), W width (the pen's width from here).
struct LineGlyphSource {
    LineGlyph glyph;
    std::vector<const char *> parts;
};

// Every glyph, in the order of LineGlyph.
const std::vector<LineGlyphSource> &lineGlyphTable();

} // namespace orvel
