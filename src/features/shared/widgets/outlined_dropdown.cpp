/*
 * Paints a combo box by hand and leaves the displayed entry under the owner's control. A user's
 * pick arrives through `activated`, is handed to `chosen`, and is then rolled back to `_shown`
 * unless `showEntry` ran in the meantime. Painting reads the current index and the palette afresh
 * each time, so a change needs no more than a new index or a repaint request.
 */
#include "features/shared/widgets/outlined_dropdown.h"

#include "ui/theme/orvel_theme.h"
#include "features/shared/document/text_styles.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace orvel {

OutlinedDropdown::OutlinedDropdown(Look look, QWidget *parent) : QComboBox(parent), _look(look)
{
    setFont(smallBodyFont(font()));
    setFocusPolicy(Qt::StrongFocus);
    // A choice goes to the owner; the field keeps showing the owner's entry until it is told
    // another, so a refused or pending choice never shows as made.
    connect(this, &QComboBox::activated, this, [this](int index) {
        chosen(index);
        // Checked after `chosen` returns, because the owner may accept at once. With `_shown` at 0
        // and a pick of 2, a `showEntry(2)` inside `chosen` makes both 2 and nothing is undone;
        // without it the index goes back to 0.
        if (currentIndex() != _shown)
            setCurrentIndex(_shown);
    });
}

void OutlinedDropdown::showEntry(int index)
{
    _shown = index;
    if (currentIndex() != index)
        setCurrentIndex(index);
    update();
}

void OutlinedDropdown::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette colors = palette();
    // Half a pixel in on each side centres the 1 px pen on whole pixels, so the antialiased
    // outline stays sharp and is not clipped at the edges.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, _look.cornerRadius, _look.cornerRadius);
    painter.fillPath(shape, colors.color(QPalette::Base));
    const OrvelTheme &theme = OrvelTheme::of(colors);
    const QColor border = hasFocus() ? theme.accentText() : theme.colors().controlOutline;
    painter.setPen(QPen(border, 1));
    painter.drawPath(shape);

    const QColor ink = colors.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text);
    const QColor muted = colors.color(QPalette::PlaceholderText);
    const int middle = height() / 2;
    const int leadingLeft = (_look.leadingSlot - _look.leadingSize) / 2;
    painter.drawPixmap(QPoint(leadingLeft, middle - _look.leadingSize / 2),
                       orvelIconPixmap(_look.leading, muted, _look.leadingSize));
    const int arrowLeft = width() - _look.horizontalInset - _look.arrowSize;
    painter.drawPixmap(QPoint(arrowLeft, middle - _look.arrowSize / 2),
                       orvelIconPixmap(OrvelIcon::expandMore, muted, _look.arrowSize));

    const bool hint = currentIndex() < 0;
    const QString text = hint ? placeholderText() : currentText();
    // The text runs from the leading slot to 4 px before the arrow. With the default look, a field
    // 200 wide has its arrow at 174 and a text box of 174 - 4 - 38 = 132; a very narrow field gets
    // 0, not a negative width.
    const QRect textBox(_look.leadingSlot, 0, std::max(0, arrowLeft - 4 - _look.leadingSlot), height());
    painter.setFont(font());
    painter.setPen(hint ? muted : ink);
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text, Qt::ElideRight, textBox.width()));
}

void OutlinedDropdown::changeEvent(QEvent *event)
{
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange)
        update();
}

} // namespace orvel
