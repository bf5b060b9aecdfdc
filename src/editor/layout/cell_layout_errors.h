#pragma once

#include "core/errors/errors.h"

namespace orvel {

// A layout that this text needs and the engine does not offer (right-to-left runs,
// explicit bidirectional controls).
class UnsupportedError : public OrvelError {
public:
    using OrvelError::OrvelError;
};

// A typed list prefix at least as wide as the cell it should hang in.
class CellLayoutTooNarrow : public OrvelError {
public:
    CellLayoutTooNarrow(double width, double markerWidth);
    double width() const { return _width; }
    double markerWidth() const { return _markerWidth; }

private:
    double _width;
    double _markerWidth;
};

// The shortest text that reads back as the same double, with ".0" for whole numbers;
// "Infinity", "-Infinity" and "NaN" for the rest.
QString formatLayoutDouble(double value);

} // namespace orvel
