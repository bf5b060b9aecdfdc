#pragma once

#include "ui/widgets/orvel_icons.h"
#include "domain/models/focus/focus_chain.h"

#include <QWidget>
#include <functional>

class QVariantAnimation;

namespace orvel {

// What a chain's card on the timeline shows.
struct FocusChainCardTexts {
    QString clock;    // «09:05–09:50»
    QString duration; // the tracked time
    QString title;    // the first segment's
    QString subtitle;
    OrvelIcon icon = OrvelIcon::checkBox;
    bool operator==(const FocusChainCardTexts &) const = default;
};
FocusChainCardTexts focusChainCardTexts(const FocusChain &chain);

// A chain on the timeline, drawn by itself in a rounded box: its start and end clocks with
// the tracked time at the end of the line, the first segment's icon and title, and its
// subtitle. A selected card is tinted and outlined in the accent colour, fading there from
// where it was over 160 ms. With an open action a click anywhere on it opens the chain's
// target and goes no further (so it does not select the card); without one it lets the
// click through to the timeline.
class FocusChainSummaryCard : public QWidget {
public:
    FocusChainSummaryCard(const FocusChain &chain, bool selected, bool wasSelected, std::function<void()> onOpen,
                          QWidget *parent = nullptr);

    // Repaints only when a text it shows changed.
    void setChain(const FocusChain &chain);

    const FocusChainCardTexts &texts() const { return _texts; }
    bool isSelected() const { return _selected; }
    bool isTappable() const { return bool(_onOpen); }
    // 0 drawn as not selected .. 1 drawn as selected.
    double selectionTint() const { return _tint; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QFont _clockFont() const;
    QFont _titleFont() const;
    QFont _subtitleFont() const;

    FocusChainCardTexts _texts;
    bool _selected;
    double _tint;
    std::function<void()> _onOpen;
    QVariantAnimation *_tintAnimation = nullptr;
    bool _pressed = false;
};

} // namespace orvel
