#pragma once

#include "ui/theme/orvel_style.h"
#include "ui/theme/orvel_theme.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QString>

namespace orvel::testing {

// The program's theme and font on the application object, as the start-up puts them there
// before any window is built, for screenshots; what the application had comes back after.
class ScopedApplicationTheme {
public:
    explicit ScopedApplicationTheme(const OrvelTheme &theme)
        : _palette(QApplication::palette()), _styleSheet(qApp->styleSheet()), _font(QApplication::font())
    {
        useOrvelStyle();
        QApplication::setPalette(theme.palette());
        qApp->setStyleSheet(theme.styleSheet());
        QFont font(QStringLiteral("Noto Sans"));
        font.setPointSizeF(10.5);
        QApplication::setFont(font);
    }
    ~ScopedApplicationTheme()
    {
        QApplication::setPalette(_palette);
        qApp->setStyleSheet(_styleSheet);
        QApplication::setFont(_font);
    }
    ScopedApplicationTheme(const ScopedApplicationTheme &) = delete;
    ScopedApplicationTheme &operator=(const ScopedApplicationTheme &) = delete;

private:
    QPalette _palette;
    QString _styleSheet;
    QFont _font;
};

} // namespace orvel::testing
