#pragma once

#include <QRectF>

namespace orvel {

// The page geometry that the paged editor, the table page layout and the PDF export
// share, in logical pixels. Pages stand on one canvas at x = 0, one under the other,
// with a fixed gap below each page.
class EditorPageGeometry {
public:
    static constexpr double kPageGap = 24;

    // ArgumentError "Must be finite and positive." named after the first of the page
    // values, the gap, the body width, the body height or the stride that is not.
    EditorPageGeometry(double pageWidth, double pageHeight, double marginLeft, double marginTop,
                       double marginRight, double marginBottom);

    // 210 × 297 mm with 18 mm margins at 96 logical pixels per inch.
    static const EditorPageGeometry &a4();

    double pageWidth() const { return _pageWidth; }
    double pageHeight() const { return _pageHeight; }
    double marginLeft() const { return _marginLeft; }
    double marginTop() const { return _marginTop; }
    double marginRight() const { return _marginRight; }
    double marginBottom() const { return _marginBottom; }
    double pageGap() const { return kPageGap; }
    double bodyWidth() const { return _pageWidth - _marginLeft - _marginRight; }
    double bodyHeight() const { return _pageHeight - _marginTop - _marginBottom; }
    double pageStride() const { return _pageHeight + kPageGap; }

    // The page's rectangle on the canvas. RangeError on "pageIndex": "Must not be
    // negative." or "Canvas Y overflowed.".
    QRectF canvasPageRectAt(int pageIndex) const;
    // The printable body of the page on the canvas; fails like canvasPageRectAt.
    QRectF printBodyRectAt(int pageIndex) const;

    bool operator==(const EditorPageGeometry &other) const = default;

private:
    double _pageWidth;
    double _pageHeight;
    double _marginLeft;
    double _marginTop;
    double _marginRight;
    double _marginBottom;
};

} // namespace orvel
