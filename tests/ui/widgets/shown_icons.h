#pragma once

#include <QAbstractButton>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QString>
#include <QTest>
#include <QWidget>
#include <map>

namespace orvel::testing {

// Where `widget` sits under `root`: each ancestor's name, or its class when it has none, with its
// place among its siblings, so that two windows built alike name their widgets alike.
inline QString placeUnder(const QWidget &root, const QWidget &widget)
{
    QString place;
    for (const QWidget *at = &widget; at && at != &root; at = at->parentWidget())
        place.prepend(QStringLiteral("/")
                      + (at->objectName().isEmpty() ? QString::fromLatin1(at->metaObject()->className()) : at->objectName())
                      + QStringLiteral(":")
                      + QString::number(at->parentWidget() ? at->parentWidget()->children().indexOf(at) : 0));
    return place;
}

// Whether `widget` shows an icon: a label holding a picture or a button showing an icon.
inline bool showsIcon(const QWidget &widget)
{
    const auto *button = qobject_cast<const QAbstractButton *>(&widget);
    const auto *label = qobject_cast<const QLabel *>(&widget);
    return (button && !button->icon().isNull()) || (label && !label->pixmap().isNull());
}

// What each shown widget under `root` that `picked` picks looks like on the screen, by its
// place, drawn as it is. The pointer goes to the window's far corner first, so that nothing is
// drawn hovered.
template <class Picked>
std::map<QString, QImage> shownWidgets(QWidget &root, Picked &&picked)
{
    QWidget &window = *root.window();
    QTest::mouseMove(&window, QPoint(window.width() - 2, window.height() - 2));
    QCoreApplication::processEvents();
    std::map<QString, QImage> shown;
    for (QWidget *widget : root.findChildren<QWidget *>())
        if (widget->isVisible() && picked(*widget))
            shown[placeUnder(root, *widget)] = widget->grab().toImage();
    return shown;
}

inline std::map<QString, QImage> shownIcons(QWidget &root) { return shownWidgets(root, showsIcon); }

} // namespace orvel::testing
