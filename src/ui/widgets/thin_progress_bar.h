#pragma once

#include <QProgressBar>

namespace orvel {

// A progress bar a few pixels high without text: an outlined rounded groove on the base colour
// and the done share in the highlight colour. The application style draws a bar this thin with
// gradients and stripes nobody can see, at the cost of a page's first frame where a page shows a
// dozen of them; a bar that is busy (no range) is left to the style, which animates it.
class ThinProgressBar : public QProgressBar {
public:
    explicit ThinProgressBar(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace orvel
