#include "ui/widgets/measured_label.h"

namespace orvel {
namespace {

// A page lays a label out at its own width and at one or two widths on the way there.
constexpr std::size_t kMeasuredLabelWidths = 4;

} // namespace

MeasuredLabel::MeasuredLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {}

QSize MeasuredLabel::sizeHint() const
{
    // Polishing may give the label another font, so the shape is taken after it, as QLabel does.
    ensurePolished();
    _follow();
    if (!_sizeHint)
        _sizeHint = QLabel::sizeHint();
    return *_sizeHint;
}

QSize MeasuredLabel::minimumSizeHint() const
{
    ensurePolished();
    _follow();
    if (!_minimumSizeHint)
        _minimumSizeHint = QLabel::minimumSizeHint();
    return *_minimumSizeHint;
}

int MeasuredLabel::heightForWidth(int width) const
{
    _follow();
    for (const auto &[asked, height] : _heights)
        if (asked == width)
            return height;
    const int height = QLabel::heightForWidth(width);
    if (_heights.size() == kMeasuredLabelWidths)
        _heights.erase(_heights.begin());
    _heights.emplace_back(width, height);
    return height;
}

void MeasuredLabel::_follow() const
{
    Shape shape{
        .text = text(),
        .pixmap = pixmap().cacheKey(),
        .format = textFormat(),
        .interaction = textInteractionFlags(),
        .font = font(),
        .alignment = alignment(),
        .wordWrap = wordWrap(),
        .margin = margin(),
        .indent = indent(),
        .frameWidth = frameWidth(),
        .contents = contentsMargins(),
        .direction = layoutDirection(),
        .buddy = buddy() != nullptr,
        .minimum = minimumSize(),
        .maximum = maximumSize(),
    };
    if (_measured == shape)
        return;
    _measured = std::move(shape);
    _sizeHint.reset();
    _minimumSizeHint.reset();
    _heights.clear();
}

} // namespace orvel
