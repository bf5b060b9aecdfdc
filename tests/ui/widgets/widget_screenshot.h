#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QWidget>

namespace orvel::testing {

// Writes what `widget` shows to "<test executable's folder>/screenshots/<name>.png", for a
// person to look at; returns whether the file was written.
inline bool saveScreenshot(const QPixmap &picture, const QString &name)
{
    const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
    return folder.mkpath(QStringLiteral(".")) && picture.save(folder.filePath(name + QStringLiteral(".png")));
}

inline bool saveScreenshot(QWidget &widget, const QString &name) { return saveScreenshot(widget.grab(), name); }

// As `saveScreenshot` for `window` with `over` (a window above it, a dialog) drawn where it lies.
inline bool saveScreenshotWith(QWidget &window, QWidget &over, const QString &name)
{
    QPixmap picture = window.grab();
    QPainter painter(&picture);
    painter.drawPixmap(over.geometry().topLeft() - window.geometry().topLeft(), over.grab());
    painter.end();
    return saveScreenshot(picture, name);
}

} // namespace orvel::testing
