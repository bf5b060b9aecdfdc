#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>

#include <optional>
#include <utility>
#include <vector>

namespace orvel {

// A label that keeps what it measured of its text. Layouts ask a label for its sizes, and a
// wrapped label for its height at a width, many times while a page is built, and QLabel lays the
// whole text out again on every ask and after every font or margin event, even one that changed
// nothing. The sizes are measured again once anything that shapes them differs.
class MeasuredLabel : public QLabel {
public:
    explicit MeasuredLabel(const QString &text = {}, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

private:
    // Everything QLabel's measurement of a text reads.
    struct Shape {
        QString text;
        qint64 pixmap = 0;
        Qt::TextFormat format = Qt::AutoText;
        Qt::TextInteractionFlags interaction;
        QFont font;
        Qt::Alignment alignment;
        bool wordWrap = false;
        int margin = 0;
        int indent = 0;
        int frameWidth = 0;
        QMargins contents;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool buddy = false;
        QSize minimum;
        QSize maximum;

        bool operator==(const Shape &) const = default;
    };

    // Drops what was measured when the label's shape changed since.
    void _follow() const;
    void _measureHints() const;
    // The size of a line of plain text that does not wrap, which QLabel measures three times
    // over at widths that cannot change it; nothing for any other label.
    std::optional<QSize> _lineSize() const;

    mutable std::optional<Shape> _measured;
    mutable std::optional<QSize> _sizeHint;
    mutable std::optional<QSize> _minimumSizeHint;
    // The last few widths asked, with their heights.
    mutable std::vector<std::pair<int, int>> _heights;
};

} // namespace orvel
