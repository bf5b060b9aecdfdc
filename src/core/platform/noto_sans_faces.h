#pragma once

#include <QString>
#include <QStringList>

namespace orvel {

// The file names of the four Noto Sans faces (regular, bold, italic, bold italic) that
// Debian's fonts-noto-core installs.
const QStringList &notoSansFaceFiles();

// The colour emoji face that Debian's fonts-noto-color-emoji installs beside them, and the
// family it is known by.
QString notoColorEmojiFaceFile();
QString notoColorEmojiFamily();

// Where a face file lies in the system font folders; empty when it is not installed.
QString findNotoSansFace(const QString &file);

} // namespace orvel
