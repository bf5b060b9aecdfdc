#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace orvel {

// An indeterminate circular progress indicator: an arc of the palette's highlight colour
// turning round while the widget is shown.
class BusyIndicator : public QWidget {
public:
    explicit BusyIndicator(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation _turn;
};

} // namespace orvel
