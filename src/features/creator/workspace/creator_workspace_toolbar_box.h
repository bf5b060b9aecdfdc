#pragma once

#include <QScrollArea>

namespace orvel {

// The full toolbar's box: as high as the wrapped toolbar, up to a limit set by the height the
// window leaves, beyond which the toolbar scrolls under an always visible scrollbar. The
// columns below thus keep their room in a low window however many rows the toolbar wraps into.
class CreatorWorkspaceToolbarBox final : public QScrollArea {
public:
    static constexpr int kMinimumHeight = 48;
    static constexpr int kMaximumHeight = 160;
    // What the columns and the lines above them keep of the available height.
    static constexpr int kReservedHeight = 240;

    static int heightLimitFor(int availableHeight);

    CreatorWorkspaceToolbarBox(QWidget *toolbar, QWidget *parent);

    // The workspace's height changed.
    void setAvailableHeight(int availableHeight);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _fit();

    int _fitted = kMinimumHeight;
};

} // namespace orvel
