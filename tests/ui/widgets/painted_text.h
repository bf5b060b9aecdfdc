#pragma once

#include <QBackingStore>
#include <QImage>
#include <QWidget>

namespace orvel::testing {

// Whether `area`, as its shown window last painted it, shows text from its top to its bottom:
// dark ink in every band of `band` pixels. It reads the image the window's backing store keeps
// (the offscreen platform's), so it tells what a frame showed, not what a new paint would show.
// A busy circle marks one band at most, an unpainted place none. False where the platform keeps
// no such image.
inline bool paintedTextFills(const QWidget &area, int band = 64)
{
    QWidget *window = area.window();
    QPaintDevice *device = window->backingStore() ? window->backingStore()->paintDevice() : nullptr;
    if (!area.isVisible() || !device || device->devType() != QInternal::Image)
        return false;
    const QImage &painted = *static_cast<QImage *>(device);
    if (painted.depth() != 32)
        return false;
    const QRect shown = QRect(area.mapTo(window, QPoint(0, 0)), area.size()).intersected(painted.rect());
    if (shown.height() < band)
        return false;
    const auto hasInk = [&](int top) {
        for (int y = top; y < top + band; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(painted.constScanLine(y));
            for (int x = shown.left(); x <= shown.right(); ++x)
                if (qGray(line[x]) < 96)
                    return true;
        }
        return false;
    };
    for (int top = shown.top(); top + band <= shown.bottom() + 1; top += band)
        if (!hasInk(top))
            return false;
    return true;
}

} // namespace orvel::testing
