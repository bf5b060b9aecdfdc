#pragma once

#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <vector>

namespace orvel {

// What the shown windows looked like before a theme switch, laid over them and faded out, so
// the switch shows as a fade while the new theme is already in place underneath: the fade
// costs a repaint per frame, not a restyle. Used on the UI thread.
class ThemeCrossFade {
public:
    explicit ThemeCrossFade(int milliseconds);
    ~ThemeCrossFade();
    ThemeCrossFade(const ThemeCrossFade &) = delete;
    ThemeCrossFade &operator=(const ThemeCrossFade &) = delete;

    // Takes a picture of every shown window as it is now; a fade still running is in it.
    void capture();
    // Lays the pictures taken over their windows and fades them out.
    void start();

private:
    void _clear();

    QVariantAnimation _fade;
    std::vector<std::pair<QPointer<QWidget>, QPixmap>> _pictures;
    std::vector<QPointer<QWidget>> _covers;
};

} // namespace orvel
