#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace orvel {

// The small turning arc the tag selector shows in place of its plus while a tag is created:
// 18 by 18 logical pixels, a stroke of 2, in the palette's highlight colour.
class TaskTagSelectorSpinner : public QWidget {
public:
    explicit TaskTagSelectorSpinner(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation _turn;
};

} // namespace orvel
