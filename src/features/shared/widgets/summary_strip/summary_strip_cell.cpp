/*
 * Builds one cell from an icon view and two stacked labels, in a compact or a full form. The
 * static `textWidth` measures an item with the same font helpers that the constructor uses, so a
 * row can be sized from the items alone. Those fonts must stay the same in both places, or compact
 * texts will not fit the width reserved for them.
 */
#include "features/shared/widgets/summary_strip/summary_strip_cell.h"

#include "ui/widgets/elided_label.h"
#include "ui/widgets/meaning_text_color.h"
#include "features/shared/widgets/summary_strip/summary_strip_layout.h"
#include "features/shared/document/text_styles.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kCellIconSize = 18;
constexpr int kCompactPadding = 10;
constexpr int kCompactIconGap = 8;
// The strip adds this sum to the text width to get a compact cell's width: 10 + 18 + 8 + 10 = 46.
// Changing a padding or the icon size here without the shared constant stops the build instead of
// cutting the texts.
static_assert(kCompactPadding + kCellIconSize + kCompactIconGap + kCompactPadding == summary_strip::kCompactChrome);
constexpr int kVerticalPadding = 8;
constexpr int kFullPadding = 12;
constexpr int kFullIconGap = 8;
constexpr int kTintSquare = 30;
constexpr double kSummaryStripCellTintOpacity = 0.14;

QFont valueFont(const QFont &base)
{
    // Serves both drawing and measuring. The bold weight has to be part of both, since bold text
    // usually runs wider.
    QFont font = smallTitleFont(base);
    font.setWeight(QFont::Bold);
    return font;
}

int lineWidth(const QString &text, const QFont &font)
{
    // Rounded up, because a lost fraction would leave the text short of room: 40.2 becomes 41.
    return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

// The icon on a rounded square of its colour, painted here rather than by a style sheet of its
// own, which would make the widget's polish go through the whole style sheet machinery.
class TintedIcon : public OrvelIconLabel {
public:
    TintedIcon(OrvelIcon icon, const ThemedColor &color) : OrvelIconLabel(icon, color, kCellIconSize), _color(color) {}

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // The colour is resolved against the palette at each paint. The painter lives in its
            // own block so that it ends before the base class paints: a widget can have only one
            // active painter at a time.
            QColor tint = _color.in(palette());
            tint.setAlphaF(float(kSummaryStripCellTintOpacity));
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(tint);
            painter.drawRoundedRect(rect(), kTintRadius, kTintRadius);
        }
        OrvelIconLabel::paintEvent(event);
    }

private:
    static constexpr double kTintRadius = 8;
    ThemedColor _color;
};

QLabel *iconView(const SummaryStripItem &item, bool compact)
{
    QLabel *icon = compact ? new OrvelIconLabel(item.icon, item.color, kCellIconSize) : new TintedIcon(item.icon, item.color);
    icon->setAlignment(Qt::AlignCenter);
    // The full view leaves 6 px of tint around the icon, (30 - 18) / 2; the compact one is exactly
    // as large as the icon, as the width sum above assumes.
    icon->setFixedSize(compact ? QSize(kCellIconSize, kCellIconSize) : QSize(kTintSquare, kTintSquare));
    return icon;
}

} // namespace

SummaryStripCell::SummaryStripCell(const SummaryStripItem &item, bool compact, QWidget *parent)
    : QWidget(parent), _compact(compact), _label(compact ? new MeasuredLabel : new ElidedLabel),
      _value(compact ? new MeasuredLabel : new ElidedLabel)
{
    setObjectName(u"summary-strip-cell"_s);
    // By default a label shows text that looks like HTML as rich text. Plain text keeps what is
    // drawn equal to the characters that `textWidth` measures.
    _label->setTextFormat(Qt::PlainText);
    _value->setTextFormat(Qt::PlainText);
    _label->setText(item.label);
    _label->setFont(smallBodyFont(font()));
    _label->setForegroundRole(QPalette::PlaceholderText);
    _value->setText(item.value);
    _value->setFont(valueFont(font()));
    setMeaningTextColor(*_value, item.color);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(_label);
    texts->addWidget(_value);

    const int padding = compact ? kCompactPadding : kFullPadding;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(padding, kVerticalPadding, padding, kVerticalPadding);
    row->setSpacing(compact ? kCompactIconGap : kFullIconGap);
    row->addWidget(iconView(item, compact), 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
    // Only the width is given up. The labels' preferred height still counts in the cell's size
    // hint, from which the strip takes the height of an adaptive row.
    if (compact) {
        // The row was sized to the texts; they must not ask for more than that.
        _label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        _value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
}

int SummaryStripCell::textWidth(const SummaryStripItem &item, const QFont &base)
{
    // Either text may be the wider one: a caption of 60 over a figure of 45 gives 60.
    return std::max(lineWidth(item.label, smallBodyFont(base)), lineWidth(item.value, valueFont(base)));
}

} // namespace orvel
