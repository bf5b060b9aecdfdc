#pragma once

#include "ui/widgets/orvel_icons.h"

#include <QComboBox>

namespace orvel {

// A drop-down drawn as a dense outlined field: a leading icon, the current entry's text on one
// line cut with an ellipsis, and an expand arrow, in the small body text. The owner keeps the
// value: a choice is reported through `chosen` and the shown entry stays the one the owner
// set until it sets another.
class OutlinedDropdown : public QComboBox {
public:
    struct Look {
        OrvelIcon leading = OrvelIcon::folder;
        int leadingSize = 17;
        int leadingSlot = 38; // the leading icon is centred in a slot this wide
        int arrowSize = 18;
        int cornerRadius = 7;
        int horizontalInset = 8;
    };

    OutlinedDropdown(Look look, QWidget *parent = nullptr);

    // The entry shown in the field, by index (-1 for none: the hint shows).
    void showEntry(int index);

protected:
    // An entry was chosen by pointer or keyboard.
    virtual void chosen(int index) = 0;

    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    Look _look;
    int _shown = -1;
};

} // namespace orvel
