#pragma once

#include "ui/widgets/measured_label.h"

namespace orvel {

// One line of text that, when the space is short, shows its start followed by an ellipsis
// instead of widening its parent.
class ElidedLabel : public MeasuredLabel {
public:
    explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr);

    // What is drawn at the current width.
    QString displayedText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace orvel
