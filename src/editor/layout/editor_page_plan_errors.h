#pragma once

#include "core/errors/errors.h"

namespace orvel {

// Pagination input that breaks the flow block rules; the paged editor answers it by
// leaving the A4 mode.
class EditorPagePlanInputException : public OrvelError {
public:
    using OrvelError::OrvelError;
    QString toString() const { return QStringLiteral("EditorPagePlanInputException: ") + message(); }
};

// A segment between two break offsets that is taller than a whole page body.
class EditorUnsplittableSegmentException : public OrvelError {
public:
    EditorUnsplittableSegmentException(int blockKey, double segmentStart, double segmentEnd, double bodyHeight);

    int blockKey() const { return _blockKey; }
    double segmentStart() const { return _segmentStart; }
    double segmentEnd() const { return _segmentEnd; }
    double bodyHeight() const { return _bodyHeight; }
    QString toString() const { return message(); }

private:
    int _blockKey;
    double _segmentStart;
    double _segmentEnd;
    double _bodyHeight;
};

} // namespace orvel
