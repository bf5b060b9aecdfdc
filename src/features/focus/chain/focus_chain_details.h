#pragma once

#include "domain/models/focus/focus_chain.h"
#include "features/shared/widgets/dashboard_card.h"

#include <functional>

class QBoxLayout;
class QLabel;

namespace orvel {

class ElidedLabel;
class FocusChainIdentityIcon;
class FocusChainMetricFlow;

// The selected chain below the timeline: the first segment's icon, title and subtitle beside
// (from 520 px on) or above the figures "Odak", "Toplam aralık" and "Ara" (only when the chain
// had pauses); each figure is a widget named "focus-chain-metric-focus", "-span" or "-gap" whose
// text is "focus-chain-metric-value". With an open action a click anywhere on it opens the
// chain's target.
class FocusChainDetails : public DashboardCard {
public:
    explicit FocusChainDetails(QWidget *parent = nullptr);

    void setChain(const FocusChain &chain, std::function<void()> onOpen);

    bool isWide() const { return _wide; }
    bool isTappable() const { return bool(_onOpen); }

    // The size of the arrangement that `width` gets, before it is arranged so.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void _arrange(bool wide);

    std::function<void()> _onOpen;
    bool _wide = false;
    bool _pressed = false;
    // The content sits on a widget of its own, so that a surrounding layout asks the card,
    // not the content's current arrangement, for the height at a width.
    QWidget *_inner;
    QBoxLayout *_content;
    QLayout *_identity;
    FocusChainIdentityIcon *_icon;
    ElidedLabel *_title;
    ElidedLabel *_subtitle;
    FocusChainMetricFlow *_metrics;
    QLabel *_focusValue;
    QLabel *_spanValue;
    QLabel *_gapValue;
    QWidget *_gapMetric;
};

} // namespace orvel
