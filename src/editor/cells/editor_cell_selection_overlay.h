#pragma once

#include <QFrame>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace orvel {

class EditorCellSelectionHandle;

// The selection toolbar and the two selection handles of an edited table cell, laid over the
// window that holds the cell. The editable cell and the paged table surface drive it; what it
// shows is asked again on every update, and nothing acts once `isCurrent` says no.
class EditorCellSelectionOverlay {
public:
    struct Item {
        QString key; // "copy", "cut", "paste" or "selectAll"
        QString label;
        std::function<void()> onPressed;
    };
    struct Request {
        std::function<QList<Item>()> items;
        QWidget *cell = nullptr; // where the cell stands: its window holds the overlay
        // The caret rectangle of the selection's start or end in global coordinates, if shown.
        std::function<std::optional<QRectF>(bool start)> anchorFor;
        bool hasSelection = false; // handles only for a selection that is not collapsed
        std::function<bool()> isCurrent;
        std::function<void(bool start, QPointF global)> onHandleDrag;
    };

    EditorCellSelectionOverlay() = default;
    ~EditorCellSelectionOverlay();
    EditorCellSelectionOverlay(const EditorCellSelectionOverlay &) = delete;
    EditorCellSelectionOverlay &operator=(const EditorCellSelectionOverlay &) = delete;

    void show(Request request);
    // Places what is shown again for the current selection.
    void update();
    void hide();
    // Hides, then refuses every later show.
    void dispose();

    bool isShown() const { return _entry.has_value(); }
    // The shown toolbar, for whoever drives it without a pointer.
    QFrame *toolbar() const { return _entry ? _entry->toolbar.data() : nullptr; }

private:
    struct Entry {
        Request request;
        QPointer<QWidget> window{};
        QPointer<QFrame> toolbar{};
        QPointer<EditorCellSelectionHandle> start{};
        QPointer<EditorCellSelectionHandle> end{};
    };
    void _rebuild();

    std::optional<Entry> _entry;
    bool _disposed = false;
};

} // namespace orvel
