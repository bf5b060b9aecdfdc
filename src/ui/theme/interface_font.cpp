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

} // namespace

QString interfaceFontFamily() { return u"Noto Sans"_s; }

InterfaceFontLoad loadInterfaceFont()
{
    InterfaceFontLoad load;
    for (const QString &file : notoSansFaceFiles()) {
        const QString path = findNotoSansFace(file);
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
