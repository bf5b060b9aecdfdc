#pragma once

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QScrollArea;

namespace orvel {

class ScrollBandWatch;

enum class SemanticTimelineAxis { horizontal, vertical };

template <class T>
struct SemanticTimelineItem {
    QString id{}; // unique within a timeline
    QDateTime start{};
    QDateTime end{};
    T value{};
};

struct SemanticTimelineOptions {
    SemanticTimelineAxis axis = SemanticTimelineAxis::vertical;
    double itemExtent = 220;       // each item's width on the horizontal axis
    double horizontalHeight = 100; // the horizontal timeline's height
};

// What a timeline is apart from its value type: the items by index. The vertical axis is a
// column ("semantic-timeline-vertical") stretched to the width; the horizontal one a list
// that scrolls sideways ("semantic-timeline-horizontal"). Between two neighbours stands
// their connector. Each card sits in a checkable button, checked while its item is the
// selected one, that reports a click; the selection itself changes only through
// `setSelectedId`. No items show nothing. On the horizontal axis an item's button with its card,
// and a connector, are made only once the strip's view comes within a screen of them.
class SemanticTimelineView : public QWidget {
public:
    using Gap = std::chrono::milliseconds;

    // The horizontal list, whose horizontal scroll bar drives it; null on the vertical axis
    // and without items.
    QScrollArea *horizontalList() const { return _horizontalList; }
    // The buttons the cards sit in, in time order; on the horizontal axis null for an item the
    // strip has not come near yet.
    const std::vector<QAbstractButton *> &itemButtons() const { return _buttons; }

    const std::optional<QString> &selectedId() const { return _selectedId; }
    void setSelectedId(std::optional<QString> id);
    // Each item's width on the horizontal axis; the cards stay as they are.
    void setItemExtent(double extent);

protected:
    struct Span {
        QString id;
        QDateTime start;
        QDateTime end;
    };
    using CardBuilder = std::function<QWidget *(int index, bool selected)>;
    using ConnectorBuilder = std::function<QWidget *(int previous, int next, Gap gap, SemanticTimelineAxis axis)>;

    SemanticTimelineView(SemanticTimelineOptions options, CardBuilder cardBuilder, ConnectorBuilder connectorBuilder,
                         std::function<void(int index)> onSelected, QWidget *parent);

    void setSpans(std::vector<Span> spans);

private:
    bool _isSelected(int index) const;
    QAbstractButton *_makeButton(int index);
    // The connector before item `next`.
    QWidget *_makeConnector(int next);
    void _fillButton(int index);
    // Puts `widget` in the horizontal strip in place of the spacer at `slot`.
    void _placeInStrip(int slot, QWidget *widget);
    // Makes the horizontal strip's items and connectors that have come within reach of its view.
    void _fillInReach();

    SemanticTimelineOptions _options;
    CardBuilder _cardBuilder;
    ConnectorBuilder _connectorBuilder;
    std::function<void(int)> _onSelected;
    std::vector<Span> _spans;
    std::optional<QString> _selectedId;
    QWidget *_content = nullptr;
    QScrollArea *_horizontalList = nullptr;
    QWidget *_row = nullptr; // holds the buttons and connectors
    std::vector<QAbstractButton *> _buttons;
    std::vector<QWidget *> _connectors; // on the horizontal axis, null until made
    ScrollBandWatch *_band = nullptr;
    int _connectorExtent = 0; // on the horizontal axis
};

// Items with a start and an end in time order, over a value of type T.
template <class T>
class SemanticTimeline : public SemanticTimelineView {
public:
    using Item = SemanticTimelineItem<T>;
    using ItemBuilder = std::function<QWidget *(const Item &item, bool selected)>;
    // `gap` is the next item's start less the previous item's end; negative for an overlap.
    using ConnectorBuilder =
        std::function<QWidget *(const Item &previous, const Item &next, Gap gap, SemanticTimelineAxis axis)>;

    SemanticTimeline(SemanticTimelineOptions options, ItemBuilder itemBuilder, ConnectorBuilder connectorBuilder,
                     std::function<void(const Item &)> onSelected, QWidget *parent = nullptr)
        : SemanticTimelineView(
              options, [this](int index, bool selected) { return _itemBuilder(_items[std::size_t(index)], selected); },
              [this](int previous, int next, Gap gap, SemanticTimelineAxis axis) {
                  return _itemConnectorBuilder(_items[std::size_t(previous)], _items[std::size_t(next)], gap, axis);
              },
              [this](int index) { _onItemSelected(_items[std::size_t(index)]); }, parent),
          _itemBuilder(std::move(itemBuilder)), _itemConnectorBuilder(std::move(connectorBuilder)),
          _onItemSelected(std::move(onSelected))
    {
    }

    void setItems(std::vector<Item> items)
    {
        _items = std::move(items);
        std::vector<Span> spans;
        for (const Item &item : _items)
            spans.push_back({item.id, item.start, item.end});
        setSpans(std::move(spans));
    }

    const std::vector<Item> &items() const { return _items; }

private:
    ItemBuilder _itemBuilder;
    ConnectorBuilder _itemConnectorBuilder;
    std::function<void(const Item &)> _onItemSelected;
    std::vector<Item> _items;
};

} // namespace orvel
