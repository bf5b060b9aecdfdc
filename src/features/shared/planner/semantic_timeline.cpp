#include "features/shared/planner/semantic_timeline.h"

#include "features/shared/widgets/scroll_band_watch.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QBoxLayout>
#include <QScrollArea>

#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

QAccessibleInterface *timelineItemAccessible(const QString &, QObject *object);

// The tap area around an item's card: announced as a button whose checked state is the
// item's selection. A click only reports; the timeline's owner decides the selection.
class TimelineItemButton : public QAbstractButton {
public:
    explicit TimelineItemButton(QWidget *parent) : QAbstractButton(parent)
    {
        [[maybe_unused]] static const bool announced = (QAccessible::installFactory(timelineItemAccessible), true);
        setCheckable(true);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }

    void setCard(QWidget *card)
    {
        while (QLayoutItem *item = layout()->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        layout()->addWidget(card);
    }

protected:
    void nextCheckState() override {}
    void paintEvent(QPaintEvent *) override {}
};

// A checkable Qt button would be announced as a check box; an item is a button that is
// selected or not.
class TimelineItemAccessible : public QAccessibleWidget {
public:
    explicit TimelineItemAccessible(QAbstractButton *button) : QAccessibleWidget(button, QAccessible::Button) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        const bool selected = button()->isChecked();
        state.checkable = true;
        state.checked = selected;
        state.selectable = true;
        state.selected = selected;
        return state;
    }

    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

    void doAction(const QString &action) override
    {
        if (action == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }
};

QAccessibleInterface *timelineItemAccessible(const QString &, QObject *object)
{
    if (auto *button = dynamic_cast<TimelineItemButton *>(object))
        return new TimelineItemAccessible(button);
    return nullptr;
}

} // namespace

SemanticTimelineView::SemanticTimelineView(SemanticTimelineOptions options, CardBuilder cardBuilder,
                                           ConnectorBuilder connectorBuilder, std::function<void(int)> onSelected,
                                           QWidget *parent)
    : QWidget(parent), _options(options), _cardBuilder(std::move(cardBuilder)),
      _connectorBuilder(std::move(connectorBuilder)), _onSelected(std::move(onSelected))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void SemanticTimelineView::setSpans(std::vector<Span> spans)
{
    delete _band;
    _band = nullptr;
    delete _content;
    _content = nullptr;
    _horizontalList = nullptr;
    _row = nullptr;
    _buttons.clear();
    _connectors.clear();
    _connectorExtent = 0;
    _spans = std::move(spans);
    if (_spans.empty()) {
        updateGeometry();
        return;
    }

    // The list and its row are put in place before they are filled: under the application's
    // style sheet a widget moved to another parent is styled again with everything it holds.
    const bool horizontal = _options.axis == SemanticTimelineAxis::horizontal;
    QWidget *row = nullptr;
    if (horizontal) {
        _horizontalList = new QScrollArea(this);
        _horizontalList->setObjectName(u"semantic-timeline-horizontal"_s);
        _horizontalList->setFrameShape(QFrame::NoFrame);
        _horizontalList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _horizontalList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        _horizontalList->setFixedHeight(static_cast<int>(std::lround(_options.horizontalHeight)));
        _horizontalList->setWidgetResizable(true);
        _horizontalList->setAutoFillBackground(false);
        _horizontalList->viewport()->setAutoFillBackground(false);
        row = new QWidget;
        row->setAutoFillBackground(false);
        _horizontalList->setWidget(row);
        _content = _horizontalList;
    } else {
        row = new QWidget(this);
        row->setObjectName(u"semantic-timeline-vertical"_s);
        _content = row;
    }
    layout()->addWidget(_content);

    auto *rowLayout = new QBoxLayout(horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    _row = row;
    if (!horizontal) {
        for (int index = 0; index < static_cast<int>(_spans.size()); ++index) {
            if (index > 0)
                rowLayout->addWidget(_makeConnector(index));
            rowLayout->addWidget(_makeButton(index));
        }
        for (int index = 0; index < static_cast<int>(_spans.size()); ++index)
            _fillButton(index);
        return;
    }

    // A long day makes a long strip, of which the view shows a few items: an item's button with
    // its card, and each connector, are made as the strip comes near them, from the view and one
    // screen to each side. Until then a spacer of its width holds its place, so the strip is as
    // long as it will be. The connectors are all as wide as the first.
    _buttons.assign(_spans.size(), nullptr);
    _connectors.assign(_spans.size() - 1, nullptr);
    const int extent = static_cast<int>(std::lround(_options.itemExtent));
    for (int index = 0; index < static_cast<int>(_spans.size()); ++index) {
        if (index == 1) {
            // Measured in the strip, under the style it is drawn with.
            QWidget *first = _makeConnector(index);
            rowLayout->addWidget(first);
            _connectorExtent = first->sizeHint().width();
        } else if (index > 1) {
            rowLayout->addItem(new QSpacerItem(_connectorExtent, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
        }
        rowLayout->addItem(new QSpacerItem(extent, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    }
    rowLayout->addStretch(1);
    _band = new ScrollBandWatch(_horizontalList, Qt::Horizontal, [this] { _fillInReach(); }, this);
    _fillInReach();
}

QAbstractButton *SemanticTimelineView::_makeButton(int index)
{
    auto *button = new TimelineItemButton(_row);
    if (_options.axis == SemanticTimelineAxis::horizontal)
        button->setFixedWidth(static_cast<int>(std::lround(_options.itemExtent)));
    QObject::connect(button, &QAbstractButton::clicked, this, [this, index] { _onSelected(index); });
    if (_options.axis == SemanticTimelineAxis::horizontal)
        _buttons[std::size_t(index)] = button;
    else
        _buttons.push_back(button);
    return button;
}

QWidget *SemanticTimelineView::_makeConnector(int next)
{
    const Span &previous = _spans[std::size_t(next - 1)];
    const Gap gap{previous.end.msecsTo(_spans[std::size_t(next)].start)};
    QWidget *connector = _connectorBuilder(next - 1, next, gap, _options.axis);
    if (_options.axis == SemanticTimelineAxis::horizontal)
        _connectors[std::size_t(next - 1)] = connector;
    return connector;
}

void SemanticTimelineView::_placeInStrip(int slot, QWidget *widget)
{
    auto *strip = static_cast<QBoxLayout *>(_row->layout());
    delete strip->takeAt(slot);
    strip->insertWidget(slot, widget);
    // Shown at once: a widget the layout would show later takes no room in the meantime, and
    // the strip would shrink under its scroll position.
    if (_row->isVisible())
        widget->show();
}

void SemanticTimelineView::_fillInReach()
{
    if (!_horizontalList)
        return;
    // The items and connectors have fixed widths, so where each stands is known before the
    // strip is laid out. In the strip, item i is at slot 2i and the connector before it at 2i − 1.
    const int extent = static_cast<int>(std::lround(_options.itemExtent));
    const int pitch = extent + _connectorExtent;
    for (int index = 0; index < static_cast<int>(_spans.size()); ++index) {
        const int left = index * pitch;
        if (index > 0 && !_connectors[std::size_t(index - 1)]
            && _band->reaches(_row, QRect(left - _connectorExtent, 0, _connectorExtent, 1)))
            _placeInStrip(2 * index - 1, _makeConnector(index));
        if (!_buttons[std::size_t(index)] && _band->reaches(_row, QRect(left, 0, extent, 1))) {
            _placeInStrip(2 * index, _makeButton(index));
            _fillButton(index);
        }
    }
}

void SemanticTimelineView::setItemExtent(double extent)
{
    _options.itemExtent = extent;
    if (_options.axis != SemanticTimelineAxis::horizontal || !_row)
        return;
    const int width = static_cast<int>(std::lround(extent));
    for (int index = 0; index < static_cast<int>(_buttons.size()); ++index) {
        if (QAbstractButton *button = _buttons[std::size_t(index)])
            button->setFixedWidth(width);
        else
            _row->layout()->itemAt(2 * index)->spacerItem()->changeSize(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    }
    _row->layout()->invalidate();
    _fillInReach();
}

void SemanticTimelineView::setSelectedId(std::optional<QString> id)
{
    if (id == _selectedId)
        return;
    std::vector<bool> was;
    for (int index = 0; index < static_cast<int>(_spans.size()); ++index)
        was.push_back(_isSelected(index));
    _selectedId = std::move(id);
    for (int index = 0; index < static_cast<int>(_spans.size()); ++index) {
        if (_isSelected(index) == was[std::size_t(index)])
            continue;
        // An item not made yet is made with its selection when the strip comes to it.
        if (_buttons[std::size_t(index)])
            _fillButton(index);
    }
}

bool SemanticTimelineView::_isSelected(int index) const { return _selectedId == _spans[std::size_t(index)].id; }

void SemanticTimelineView::_fillButton(int index)
{
    auto *button = static_cast<TimelineItemButton *>(_buttons[std::size_t(index)]);
    const bool selected = _isSelected(index);
    button->setChecked(selected);
    button->setCard(_cardBuilder(index, selected));
}

} // namespace orvel
