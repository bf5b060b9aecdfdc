#pragma once

#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace orvel {

// The frame of the sidebar: a column of fixed width on the surface colour with a one-line
// border on its right that stacks the header, the body in a vertically scrolling region
// taking the remaining height (keyed "app-sidebar-scroll-region") and the footer.
class AppSidebarLayout : public QWidget {
public:
    static constexpr int fullWidth = 232;
    static constexpr int compactWidth = 76;

    explicit AppSidebarLayout(QWidget *parent = nullptr);

    // Shows these parts at `width`; takes them, and lets go of the parts shown before.
    void setParts(int width, QWidget *header, QWidget *body, QWidget *footer);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *_column;
    QScrollArea *_scroll;
    QWidget *_header = nullptr;
    QWidget *_footer = nullptr;
};

} // namespace orvel
