#include "core/platform/noto_sans_faces.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace orvel {

const QStringList &notoSansFaceFiles()
{
    static const QStringList files = {u"NotoSans-Regular.ttf"_s, u"NotoSans-Bold.ttf"_s, u"NotoSans-Italic.ttf"_s,
                                      u"NotoSans-BoldItalic.ttf"_s};
    return files;
}

QString notoColorEmojiFaceFile() { return u"NotoColorEmoji.ttf"_s; }

QString notoColorEmojiFamily() { return u"Noto Color Emoji"_s; }

// Debian puts the package's faces under truetype/noto/ of its font folder; a folder that
// holds the files directly (as the Windows font folder would) is found too.
QString findNotoSansFace(const QString &file)
{
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::FontsLocation)) {
        for (const QString &candidate : {QDir(folder).filePath(u"truetype/noto/"_s + file), QDir(folder).filePath(file)})
            if (QFileInfo(candidate).isFile())
                return candidate;
    }
    return {};
}

} // namespace orvel
