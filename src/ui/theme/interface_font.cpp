#include "ui/theme/interface_font.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QStringList kFaceFiles = {u"NotoSans-Regular.ttf"_s, u"NotoSans-Bold.ttf"_s, u"NotoSans-Italic.ttf"_s,
                                u"NotoSans-BoldItalic.ttf"_s};

// About 14 px on a 96 dpi screen, the size of the interface's body text.
constexpr double kPointSize = 10.5;

// Debian puts the package's faces under truetype/noto/ of its font folder; a folder that
// holds the files directly (as the Windows font folder would) is found too.
QString findFace(const QString &file)
{
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::FontsLocation)) {
        for (const QString &candidate : {QDir(folder).filePath(u"truetype/noto/"_s + file), QDir(folder).filePath(file)})
            if (QFileInfo(candidate).isFile())
                return candidate;
    }
    return {};
}

} // namespace

QString interfaceFontFamily() { return u"Noto Sans"_s; }

InterfaceFontLoad loadInterfaceFont()
{
    InterfaceFontLoad load;
    for (const QString &file : kFaceFiles) {
        const QString path = findFace(file);
        if (!path.isEmpty() && QFontDatabase::addApplicationFont(path) >= 0)
            load.loaded << path;
        else
            load.missing << file;
    }
    if (!load.loaded.isEmpty()) {
        QFont font(interfaceFontFamily());
        font.setPointSizeF(kPointSize);
        QGuiApplication::setFont(font);
    }
    return load;
}

} // namespace orvel
