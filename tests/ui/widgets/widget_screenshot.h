#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

namespace orvel::testing {

// Writes what `widget` shows to "<test executable's folder>/screenshots/<name>.png", for a
// person to look at; returns whether the file was written.
inline bool saveScreenshot(QWidget &widget, const QString &name)
{
    const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
    return folder.mkpath(QStringLiteral(".")) && widget.grab().save(folder.filePath(name + QStringLiteral(".png")));
}

} // namespace orvel::testing
