#pragma once

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

namespace orvel::testing {

// The text of the label named `name` inside `window`, or nothing when there is none.
inline QString labelText(const QWidget &window, const QString &name)
{
    const auto *label = window.findChild<QLabel *>(name);
    return label ? label->text() : QStringLiteral("<no %1>").arg(name);
}

// The colour `widget` paints near its bottom right corner, where nothing lies on its background
// (the window's sidebar takes its left side).
inline QColor backgroundColour(QWidget &widget)
{
    const QImage image = widget.grab().toImage();
    return image.pixelColor(image.width() - 3, image.height() - 3);
}

// The application font as it was before the test, back in place after it.
class KeepApplicationFont {
public:
    KeepApplicationFont() : _font(QApplication::font()) {}
    ~KeepApplicationFont() { QApplication::setFont(_font); }

private:
    QFont _font;
};

} // namespace orvel::testing
