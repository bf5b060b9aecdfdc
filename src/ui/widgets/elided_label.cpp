/*
 * Keeps the full text in the label and shortens it only while painting, so widening the label
 * brings the rest back.
 */
#include "ui/widgets/elided_label.h"

#include <QPainter>
#include <QStyle>

namespace orvel {

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : MeasuredLabel(text, parent)
{
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QString ElidedLabel::displayedText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const
{
    // The zero width lets layouts shrink the label below its text; the height stays that of the
    // base label.
    return {0, MeasuredLabel::minimumSizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), displayedText(),
                          foregroundRole());
}

} // namespace orvel
