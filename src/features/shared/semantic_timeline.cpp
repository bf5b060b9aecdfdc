#include "features/shared/semantic_timeline.h"

#include "features/shared/scroll_band_watch.h"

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

    bool hasCard() const { return layout()->count() > 0; }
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
    _buttons.clear();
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
    for (int index = 0; index < static_cast<int>(_spans.size()); ++index) {
        if (index > 0) {
            const Span &previous = _spans[std::size_t(index - 1)];
            const Gap gap{previous.end.msecsTo(_spans[std::size_t(index)].start)};
            QWidget *connector = _connectorBuilder(index - 1, index, gap, _options.axis);
            _connectorExtent = connector->sizeHint().width();
            rowLayout->addWidget(connector);
        }
        auto *button = new TimelineItemButton(row);
        if (horizontal)
            button->setFixedWidth(static_cast<int>(std::lround(_options.itemExtent)));
        QObject::connect(button, &QAbstractButton::clicked, this, [this, index] { _onSelected(index); });
        _buttons.push_back(button);
        rowLayout->addWidget(button);
    }
    if (!horizontal) {
        for (int index = 0; index < static_cast<int>(_spans.size()); ++index)
            _fillButton(index);
        return;
    }
    rowLayout->addStretch(1);
    // A long day makes a long strip, of which the view shows a few cards: the cards are made as
    // the strip comes near them, from the view and one screen to each side.
    _band = new ScrollBandWatch(_horizontalList, Qt::Horizontal, [this] { _fillInReach(); }, this);
    _fillInReach();
}

void SemanticTimelineView::_fillInReach()
{
    if (!_horizontalList)
        return;
    // The cards and connectors have fixed widths, so where a card stands is known before the
    // strip is laid out.
    const int extent = static_cast<int>(std::lround(_options.itemExtent));
    for (int index = 0; index < static_cast<int>(_buttons.size()); ++index) {
        auto *button = static_cast<TimelineItemButton *>(_buttons[std::size_t(index)]);
        if (!button->hasCard()
            && _band->reaches(button->parentWidget(), QRect(index * (extent + _connectorExtent), 0, extent, 1)))
            _fillButton(index);
    }
}

void SemanticTimelineView::setItemExtent(double extent)
{
    _options.itemExtent = extent;
    if (_options.axis != SemanticTimelineAxis::horizontal)
        return;
    for (QAbstractButton *button : _buttons)
        button->setFixedWidth(static_cast<int>(std::lround(extent)));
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
        // A card not made yet is made with its selection when the strip comes to it.
        if (static_cast<TimelineItemButton *>(_buttons[std::size_t(index)])->hasCard())
            _fillButton(index);
        else
            _buttons[std::size_t(index)]->setChecked(_isSelected(index));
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
