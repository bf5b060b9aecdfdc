#include "ui/theme/interface_font.h"

#include "core/platform/noto_sans_faces.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// About 14 px on a 96 dpi screen, the size of the interface's body text.
constexpr double kPointSize = 10.5;

// The families the face file registers; none when it is missing or unreadable.
QStringList registerFace(const QString &file, InterfaceFontLoad &load)
{
    const QString path = findNotoSansFace(file);
    const int id = path.isEmpty() ? -1 : QFontDatabase::addApplicationFont(path);
    if (id < 0) {
        load.missing << file;
        return {};
    }
    load.loaded << path;
    return QFontDatabase::applicationFontFamilies(id);
}

} // namespace

QString interfaceFontFamily() { return u"Noto Sans"_s; }

InterfaceFontLoad loadInterfaceFont()
{
    InterfaceFontLoad load;
    for (const QString &file : notoSansFaceFiles())
        registerFace(file, load);
    const bool text = !load.loaded.isEmpty();
    const QStringList emoji = registerFace(notoColorEmojiFaceFile(), load);
    if (text) {
        QFont font(interfaceFontFamily());
        font.setFamilies(QStringList{interfaceFontFamily()} + emoji);
        font.setPointSizeF(kPointSize);
        QGuiApplication::setFont(font);
    }
    return load;
}

} // namespace orvel
