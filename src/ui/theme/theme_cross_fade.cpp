/*
 * Hides a restyle behind pictures of the old look: capture() before the change, start() after it.
 * One animation drives the opacity of every cover, and the covers go when it finishes.
 */
#include "ui/theme/theme_cross_fade.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

namespace orvel {
namespace {

// A window's old picture over the whole window, letting the pointer through, at an opacity
// the fade sets.
class FadingPicture : public QWidget {
public:
    FadingPicture(QWidget *window, QPixmap picture) : QWidget(window), _picture(std::move(picture))
    {
        setObjectName(QStringLiteral("orvel-theme-cross-fade"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        // Set once: the cover does not follow a later resize of the window.
        setGeometry(window->rect());
        show();
        raise();
    }
    void setOpacity(double opacity)
    {
        _opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setOpacity(_opacity);
        painter.drawPixmap(rect(), _picture);
    }

private:
    QPixmap _picture;
    double _opacity = 1;
};

} // namespace

ThemeCrossFade::ThemeCrossFade(int milliseconds)
{
    _fade.setDuration(milliseconds);
    _fade.setStartValue(1.0);
    _fade.setEndValue(0.0);
    QObject::connect(&_fade, &QVariantAnimation::valueChanged, [this](const QVariant &value) {
        // A cover is its window's child and dies with it, hence the guarded pointers. The
        // animation is linear: 50 ms into 200 ms the opacity is 0.75.
        for (const QPointer<QWidget> &cover : _covers)
            if (cover)
                static_cast<FadingPicture *>(cover.data())->setOpacity(value.toDouble());
    });
    QObject::connect(&_fade, &QVariantAnimation::finished, [this] { _clear(); });
}

ThemeCrossFade::~ThemeCrossFade()
{
    _fade.stop();
    _clear();
}

void ThemeCrossFade::capture()
{
    _pictures.clear();
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && !window->isMinimized() && !window->size().isEmpty())
            _pictures.emplace_back(window, window->grab());
}

void ThemeCrossFade::start()
{
    // Stopping midway does not emit finished, so the old covers are removed by hand.
    _fade.stop();
    _clear();
    // A window may have been destroyed since capture().
    for (auto &[window, picture] : _pictures)
        if (window)
            _covers.emplace_back(new FadingPicture(window, std::move(picture)));
    _pictures.clear();
    _fade.start();
}

void ThemeCrossFade::_clear()
{
    // Deleting the null pointer of a cover already gone does nothing.
    for (const QPointer<QWidget> &cover : _covers)
        delete cover.data();
    _covers.clear();
}

} // namespace orvel
