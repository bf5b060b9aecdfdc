/*
 * Shows a chain's summary card: the first segment's icon, title and context next to the figures
 * for focus, span and gap. setChain fills the widgets and stores the callback that a click runs.
 * The card lays its content out on an inner widget, in a row from a set width on and in a column
 * below it, where the figures wrap. Size changes travel upwards: a figure's change reaches the
 * flow, then the inner layout, then the card, whose heightForWidth must agree with the arrangement
 * chosen in resizeEvent.
 */
#include "features/focus/chain/focus_chain_details.h"

#include "ui/theme/orvel_theme.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/kind_icons.h"
#include "ui/widgets/orvel_icons.h"
#include "features/focus/chain/focus_chain_panel_segment.h"
#include "features/focus/chain/focus_chain_rules.h"
#include "features/shared/document/text_styles.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Read by both resizeEvent and heightForWidth; with different limits the card would report the
// height of the arrangement it is not using.
constexpr int kChainDetailsWideFrom = 520;
constexpr int kChainDetailsIconBox = 34;
constexpr int kChainDetailsIconSize = 19;
constexpr qreal kChainDetailsIconRadius = 9;
constexpr double kChainDetailsIconTint = 0.12;
constexpr qreal kChainDetailsRadius = 12;
constexpr double kChainDetailsHoverOpacity = 0.04;
constexpr int kChainDetailsSideInset = 12;
constexpr int kChainDetailsTopInset = 10;
constexpr int kChainDetailsRowGap = 12;
constexpr int kChainDetailsColumnGap = 10;

} // namespace

// The first segment's icon on an accent-tinted rounded square.
class FocusChainIdentityIcon : public QWidget {
public:
    FocusChainIdentityIcon() { setFixedSize(kChainDetailsIconBox, kChainDetailsIconBox); }

    void setIcon(OrvelIcon icon)
    {
        if (icon == _icon)
            return;
        _icon = icon;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor tint = OrvelTheme::primary();
        tint.setAlphaF(float(kChainDetailsIconTint));
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(QRectF(rect()), kChainDetailsIconRadius, kChainDetailsIconRadius);
        // Integer division gives (34 - 19) / 2 = 7, so the icon has 7 px before it and 8 px after
        // it.
        const int offset = (kChainDetailsIconBox - kChainDetailsIconSize) / 2;
        painter.drawPixmap(offset, offset, orvelIconPixmap(_icon, OrvelTheme::primary(), kChainDetailsIconSize));
    }

private:
    OrvelIcon _icon = OrvelIcon::checkBox;
};

namespace {

// A figure hidden on purpose; one not shown yet only waits for its card to be shown.
bool chainMetricIsLeftOut(const QWidget &metric)
{
    // A new child widget reports isHidden() until its parent is shown, so that test alone would
    // leave every figure out and give an empty size before the card first appears. The attribute
    // is set by an explicit show or hide call.
    return metric.isHidden() && metric.testAttribute(Qt::WA_WState_ExplicitShowHide);
}

} // namespace

// The figures side by side, wrapped into further lines when the width runs out.
class FocusChainMetricFlow : public QWidget {
public:
    FocusChainMetricFlow()
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Without this flag in the policy a parent layout would not ask for heightForWidth, and
        // wrapped lines would get no extra room.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void add(QWidget *metric)
    {
        // The flow becomes the figure's owner and positions it by hand, as it has no layout.
        // Nothing is placed yet; the next refresh or resize does that.
        metric->setParent(this);
        _metrics.push_back(metric);
    }

    void setSpacing(int between, int lines)
    {
        _between = between;
        _lines = lines;
        refresh();
    }

    // After a figure changed its text or was shown or hidden.
    void refresh()
    {
        updateGeometry();
        // Placed at once as well, because the parent may leave the flow's size unchanged and then
        // no resize event follows.
        _place(width(), true);
    }

    bool hasHeightForWidth() const override { return true; }
    // With apply false _place only measures, so the const_cast does not lead to any change.
    int heightForWidth(int width) const override { return const_cast<FocusChainMetricFlow *>(this)->_place(width, false); }

    QSize sizeHint() const override
    {
        // The hint is for a single line: figures 40, 60 and 50 px wide with a spacing of 14 ask
        // for 40 + 14 + 60 + 14 + 50 = 178 px.
        int width = 0;
        int height = 0;
        for (const QWidget *metric : _metrics) {
            if (chainMetricIsLeftOut(*metric))
                continue;
            width += (width > 0 ? _between : 0) + metric->sizeHint().width();
            height = std::max(height, metric->sizeHint().height());
        }
        return {width, height};
    }

    // Lets a layout make the flow narrower than its single line, which is what causes the
    // wrapping.
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    bool event(QEvent *event) override
    {
        // A figure shown, hidden or resized changes what the flow needs.
        if (event->type() == QEvent::LayoutRequest)
            refresh();
        return QWidget::event(event);
    }

    void resizeEvent(QResizeEvent *) override { _place(width(), true); }

private:
    // Lays the figures out `width` wide, moving them when `apply`; returns the height used.
    int _place(int width, bool apply)
    {
        // Measuring and moving share this one walk, so the reported height always matches the
        // placement. Take widths 40, 60 and 50, heights of 30, spacings 14 and 8, and a width of
        // 130: the second figure ends at 114, the third would end at 178 and moves to y = 38, and
        // the result is 68.
        int x = 0;
        int y = 0;
        int lineHeight = 0;
        for (QWidget *metric : _metrics) {
            if (chainMetricIsLeftOut(*metric))
                continue;
            const QSize size = metric->sizeHint();
            // The test for x > 0 keeps a figure wider than the whole flow on the line it starts,
            // instead of leaving an empty line above it.
            if (x > 0 && x + _between + size.width() > width) {
                x = 0;
                y += lineHeight + _lines;
                lineHeight = 0;
            }
            if (x > 0)
                x += _between;
            if (apply)
                metric->setGeometry(QRect(QPoint(x, y), size));
            x += size.width();
            lineHeight = std::max(lineHeight, size.height());
        }
        return y + lineHeight;
    }

    std::vector<QWidget *> _metrics;
    int _between = 14;
    int _lines = 8;
};

namespace {

// A figure: its label above its value, both at the end.
QWidget *chainMetric(const QString &name, const QString &label, QLabel *&value)
{
    // Created without a parent, so the caller must hand it to the flow. The value label comes back
    // through the reference for later text changes.
    auto *metric = new QWidget;
    metric->setObjectName(name);
    auto *caption = new MeasuredLabel(label);
    caption->setObjectName(u"focus-chain-metric-label"_s);
    caption->setFont(smallBodyFont(caption->font()));
    caption->setForegroundRole(QPalette::PlaceholderText);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value = new MeasuredLabel;
    value->setObjectName(u"focus-chain-metric-value"_s);
    value->setFont(smallTitleFont(value->font()));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *column = new QVBoxLayout(metric);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(caption);
    column->addWidget(value);
    return metric;
}

} // namespace

FocusChainDetails::FocusChainDetails(QWidget *parent)
    : DashboardCard(parent), _inner(new QWidget(this)), _icon(new FocusChainIdentityIcon), _title(new ElidedLabel),
      _subtitle(new ElidedLabel), _metrics(new FocusChainMetricFlow)
{
    _title->setObjectName(u"focus-chain-details-title"_s);
    _title->setFont(smallTitleFont(_title->font()));
    _subtitle->setObjectName(u"focus-chain-details-subtitle"_s);
    _subtitle->setFont(smallBodyFont(_subtitle->font()));
    _subtitle->setForegroundRole(QPalette::PlaceholderText);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(_title);
    texts->addWidget(_subtitle);
    auto *identity = new QHBoxLayout;
    // Kept because heightForWidth needs this part's height separately from the figures.
    _identity = identity;
    identity->setSpacing(11);
    identity->addWidget(_icon, 0, Qt::AlignVCenter);
    identity->addLayout(texts, 1);

    _metrics->add(chainMetric(u"focus-chain-metric-focus"_s, u"Odak"_s, _focusValue));
    _metrics->add(chainMetric(u"focus-chain-metric-span"_s, u"Toplam aralık"_s, _spanValue));
    _gapMetric = chainMetric(u"focus-chain-metric-gap"_s, u"Ara"_s, _gapValue);
    _metrics->add(_gapMetric);

    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The layout belongs to the inner widget, not to the card, so the card can answer size
    // questions itself and set the inner geometry in resizeEvent.
    _content = new QBoxLayout(QBoxLayout::LeftToRight, _inner);
    _content->setContentsMargins(kChainDetailsSideInset, kChainDetailsTopInset, kChainDetailsSideInset,
                                 kChainDetailsTopInset);
    _content->addLayout(identity, 1);
    _content->addWidget(_metrics, 0, Qt::AlignVCenter);
    _arrange(true);
}

void FocusChainDetails::setChain(const FocusChain &chain, std::function<void()> onOpen)
{
    // Callback and cursor are updated before the early return below, so a new callback takes
    // effect even when all figures stay the same.
    _onOpen = std::move(onOpen);
    setCursor(_onOpen ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // An empty chain has no first segment to read, so the card falls back to the default icon and
    // blank texts.
    if (!chain.segments().empty()) {
        const FocusChainSegment &first = chain.segments().front();
        _icon->setIcon(iconOf(first.kind()));
        _title->setText(first.title());
        _subtitle->setText(first.contextLabel());
    } else {
        _icon->setIcon(OrvelIcon::checkBox);
        _title->clear();
        _subtitle->clear();
    }
    const QString focus = focusChainDuration(chain.trackedSeconds());
    const QString span = focusChainDuration(chain.spanSeconds());
    const QString gap = focusChainDuration(chain.gapSeconds());
    // A gap of zero or less hides the figure instead of showing an empty duration.
    const bool paused = chain.gapSeconds() > 0;
    // Compared with what the labels show now, which avoids a new layout pass on repeated calls.
    // Visibility is compared too, as the texts do not tell whether the gap figure is shown.
    if (focus == _focusValue->text() && span == _spanValue->text() && gap == _gapValue->text()
        && paused == !chainMetricIsLeftOut(*_gapMetric))
        return;
    _focusValue->setText(focus);
    _spanValue->setText(span);
    _gapValue->setText(gap);
    // This explicit call sets the attribute that chainMetricIsLeftOut looks for, so a hidden gap
    // takes up no space in the flow.
    _gapMetric->setVisible(paused);
    // The figures may have grown or wrapped: the flow and the card ask for their new sizes.
    _metrics->refresh();
    updateGeometry();
}

void FocusChainDetails::paintEvent(QPaintEvent *event)
{
    DashboardCard::paintEvent(event);
    // The hover tint appears only on a card that can be opened.
    if (!_onOpen || !underMouse())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor hover = palette().color(QPalette::Text);
    hover.setAlphaF(float(kChainDetailsHoverOpacity));
    painter.setPen(Qt::NoPen);
    painter.setBrush(hover);
    painter.drawRoundedRect(QRectF(rect()), kChainDetailsRadius, kChainDetailsRadius);
}

// The height belongs to the card's current width, so the hint changes as the card is resized.
QSize FocusChainDetails::sizeHint() const { return {_inner->sizeHint().width(), heightForWidth(width())}; }

QSize FocusChainDetails::minimumSizeHint() const { return {0, 0}; }

bool FocusChainDetails::event(QEvent *event)
{
    // The content asks for another size (a figure grew, the gap came or went).
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return DashboardCard::event(event);
}

void FocusChainDetails::resizeEvent(QResizeEvent *event)
{
    DashboardCard::resizeEvent(event);
    // The direction is chosen before the inner widget gets its new geometry, so its layout already
    // works in the right arrangement.
    _arrange(width() >= kChainDetailsWideFrom);
    _inner->setGeometry(rect());
}

void FocusChainDetails::mousePressEvent(QMouseEvent *event)
{
    // Only a left press on a card with a callback is taken; other presses go on to the base class.
    _pressed = _onOpen && event->button() == Qt::LeftButton;
    if (_pressed)
        event->accept();
    else
        DashboardCard::mousePressEvent(event);
}

void FocusChainDetails::mouseReleaseEvent(QMouseEvent *event)
{
    if (!_pressed) {
        DashboardCard::mouseReleaseEvent(event);
        return;
    }
    _pressed = false;
    event->accept();
    // A release outside the card cancels the click. The callback is tested again because setChain
    // may have removed it since the press, and it runs last, after the pressed state is cleared.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onOpen)
        _onOpen();
}

// The hover tint is read from underMouse() while painting, so entering and leaving must each ask
// for a repaint.
void FocusChainDetails::enterEvent(QEnterEvent *) { update(); }

void FocusChainDetails::leaveEvent(QEvent *) { update(); }

void FocusChainDetails::_arrange(bool wide)
{
    // Resizing calls this each time; the layout is touched only when the limit is crossed.
    if (wide == _wide)
        return;
    _wide = wide;
    _content->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    _content->setSpacing(wide ? kChainDetailsRowGap : kChainDetailsColumnGap);
    // In the column an empty alignment lets the figures fill the full width, which they need in
    // order to wrap; in the row they are centred vertically.
    _content->setAlignment(_metrics, wide ? Qt::AlignVCenter : Qt::Alignment());
    // Fixed holds the figures at their single-line width in a row and leaves the rest to the
    // titles. The policy is built anew, so the height-for-width flag has to be set again.
    _metrics->setSizePolicy([wide] {
        QSizePolicy policy(wide ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        return policy;
    }());
    // Also refreshes the flow, so the figures are placed again after the change of arrangement.
    _metrics->setSpacing(wide ? 14 : 18, 8);
}

int FocusChainDetails::heightForWidth(int width) const
{
    // Repeats the margins and spacing given to the content layout and must change with them. For a
    // width of 300, an identity 40 high and figures wrapped to 68 within 300 - 24 = 276 px, the
    // column needs 20 + 40 + 10 + 68 = 138. From 520 px on only the taller part counts: 40 against
    // 36 gives 20 + 40 = 60.
    const int identity = _identity->sizeHint().height();
    if (width >= kChainDetailsWideFrom)
        return 2 * kChainDetailsTopInset + std::max(identity, _metrics->sizeHint().height());
    return 2 * kChainDetailsTopInset + identity + kChainDetailsColumnGap
           + _metrics->heightForWidth(width - 2 * kChainDetailsSideInset);
}

} // namespace orvel
