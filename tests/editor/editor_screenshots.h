#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QString>

namespace orvel::editor_test {

// Keeps a picture beside the test executable ("screenshots/<name>.png") for a person to look at.
inline bool savePicture(const QImage &picture, const QString &name)
{
    const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
    return folder.mkpath(QStringLiteral(".")) && picture.save(folder.filePath(name + QStringLiteral(".png")));
}

} // namespace orvel::editor_test
