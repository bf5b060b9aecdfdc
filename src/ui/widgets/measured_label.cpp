#include "ui/widgets/measured_label.h"

#include <QTextDocument>

namespace orvel {
namespace {

// A page lays a label out at its own width and at one or two widths on the way there.
constexpr std::size_t kMeasuredLabelWidths = 4;

} // namespace

MeasuredLabel::MeasuredLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {}

QSize MeasuredLabel::sizeHint() const
{
    _measureHints();
    return *_sizeHint;
}

QSize MeasuredLabel::minimumSizeHint() const
{
    _measureHints();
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

void MeasuredLabel::_measureHints() const
{
    // Polishing may give the label another font, so the shape is taken after it, as QLabel does.
    ensurePolished();
    _follow();
    if (_sizeHint)
        return;
    if (const std::optional<QSize> line = _lineSize()) {
        _sizeHint = line;
        _minimumSizeHint = line;
        return;
    }
    // QLabel measures both at once and keeps them until its next change.
    _sizeHint = QLabel::sizeHint();
    _minimumSizeHint = QLabel::minimumSizeHint();
}

std::optional<QSize> MeasuredLabel::_lineSize() const
{
    const bool plain = textFormat() == Qt::PlainText || (textFormat() == Qt::AutoText && !Qt::mightBeRichText(text()));
    if (text().isEmpty() || wordWrap() || !plain || !pixmap().isNull() || buddy())
        return std::nullopt;
    // As QLabel counts them: the margin on every side, and the indent (or, framed without one,
    // about an "x") on the sides the text is aligned to.
    const QFontMetrics metrics = fontMetrics();
    int horizontal = 2 * margin();
    int vertical = 2 * margin();
    int indentation = indent();
    if (indentation < 0 && frameWidth())
        indentation = metrics.horizontalAdvance(u'x') - 2 * margin();
    if (indentation > 0) {
        if (alignment() & (Qt::AlignLeft | Qt::AlignRight))
            horizontal += indentation;
        if (alignment() & (Qt::AlignTop | Qt::AlignBottom))
            vertical += indentation;
    }
    const QMargins contents = contentsMargins();
    const QSize around(contents.left() + contents.right(), contents.top() + contents.bottom());
    const int flags = int(alignment() & ~(Qt::AlignVCenter | Qt::AlignHCenter));
    const QRect text = metrics.boundingRect(0, 0, 2000 - horizontal - around.width(), 2000, flags, this->text());
    return QSize(text.width() + horizontal, text.height() + vertical) + around;
}

} // namespace orvel
