/*
 * Checks a page's measurements once, on construction, and derives each page's place on the canvas
 * from its index. The rectangle functions can therefore rely on positive, finite sizes and need to
 * guard only the index and the product.
 */
#include "editor/layout/editor_page_geometry.h"

#include "core/errors/errors.h"
#include "editor/layout/editor_layout_number.h"

#include <cmath>
#include <utility>

namespace orvel {

namespace {

// Millimetres become pixels as mm / 25.4 * 96, so 210 gives 793.70, 297 gives 1122.52 and 18 gives
// 68.03.
constexpr double kA4PageWidth = 793.7007874015749;
constexpr double kA4PageHeight = 1122.5196850393702;
constexpr double kA4Margin = 68.03149606299213;

} // namespace

EditorPageGeometry::EditorPageGeometry(double pageWidth, double pageHeight, double marginLeft, double marginTop,
                                       double marginRight, double marginBottom)
    : _pageWidth(pageWidth), _pageHeight(pageHeight), _marginLeft(marginLeft), _marginTop(marginTop),
      _marginRight(marginRight), _marginBottom(marginBottom)
{
    // The given values come before the derived ones, so a bad input is reported by its own name.
    // Margins too wide for the page show up as a nonpositive bodyWidth.
    const std::pair<const char16_t *, double> checked[] = {
        {u"pageWidth", _pageWidth},   {u"pageHeight", _pageHeight},     {u"marginLeft", _marginLeft},
        {u"marginTop", _marginTop},   {u"marginRight", _marginRight},   {u"marginBottom", _marginBottom},
        {u"pageGap", kPageGap},       {u"bodyWidth", bodyWidth()},      {u"bodyHeight", bodyHeight()},
        {u"pageStride", pageStride()},
    };
    for (const auto &[name, value] : checked) {
        if (!std::isfinite(value) || !(value > 0))
            throw ArgumentError(QStringLiteral("Must be finite and positive."), QString::fromUtf16(name),
                                editorLayoutNumber(value));
    }
}

const EditorPageGeometry &EditorPageGeometry::a4()
{
    static const EditorPageGeometry geometry(kA4PageWidth, kA4PageHeight, kA4Margin, kA4Margin, kA4Margin, kA4Margin);
    return geometry;
}

QRectF EditorPageGeometry::canvasPageRectAt(int pageIndex) const
{
    const QString name = QStringLiteral("pageIndex");
    if (pageIndex < 0)
        throw RangeError(QStringLiteral("Must not be negative."), name, QString::number(pageIndex));
    // With pages 1000 high and a gap of 24, page 2 starts at 2048. A huge page height can still
    // push the product to infinity.
    const double top = static_cast<double>(pageIndex) * (_pageHeight + kPageGap);
    if (!std::isfinite(top))
        throw RangeError(QStringLiteral("Canvas Y overflowed."), name, QString::number(pageIndex));
    return QRectF(0, top, _pageWidth, _pageHeight);
}

QRectF EditorPageGeometry::printBodyRectAt(int pageIndex) const
{
    // The index checks happen in this call.
    const QRectF page = canvasPageRectAt(pageIndex);
    return QRectF(_marginLeft, page.top() + _marginTop, bodyWidth(), bodyHeight());
}

} // namespace orvel
