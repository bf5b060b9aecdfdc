/*
 * Builds a toolbar and, for a real selection, two drag handles as children of the cell's window,
 * and keeps them in step with the selection. `show` creates the widgets and stores them with the
 * request in `_entry`; `_rebuild` then asks the request for anchors and items and places
 * everything. Button and handle callbacks go back through `_entry` and `isCurrent` when they fire,
 * so they do nothing once the entry is gone or outdated.
 */
#include "editor/cells/editor_cell_selection_overlay.h"

#include "editor/cells/editor_cell_selection_handle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>
#include <QWidget>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Between the toolbar and the caret line it stands above.
constexpr int kToolbarGap = 8;

QRectF fromGlobal(const QWidget &window, const QRectF &global)
{
    return QRectF(window.mapFromGlobal(global.topLeft()), window.mapFromGlobal(global.bottomRight()));
}

} // namespace

// The widgets belong to the window, not to the overlay, so without this they would stay behind
// when the overlay goes.
EditorCellSelectionOverlay::~EditorCellSelectionOverlay() { hide(); }

void EditorCellSelectionOverlay::show(Request request)
{
    // Hiding comes before the checks, so a refused request also takes down what was shown before.
    hide();
    if (_disposed || !request.cell || !request.isCurrent())
        return;
    QWidget *window = request.cell->window();
    Entry entry{.request = std::move(request), .window = window};
    entry.toolbar = new QFrame(window);
    entry.toolbar->setObjectName(u"editor-cell-selection-toolbar"_s);
    entry.toolbar->setFrameShape(QFrame::StyledPanel);
    entry.toolbar->setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(entry.toolbar);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    if (entry.request.hasSelection) {
        for (const bool start : {true, false}) {
            auto *handle = new EditorCellSelectionHandle(start, window);
            handle->setOnDrag([this, start](QPointF global) {
                if (_entry && _entry->request.isCurrent())
                    _entry->request.onHandleDrag(start, global);
            });
            (start ? entry.start : entry.end) = handle;
        }
    }
    // `_rebuild` dereferences `_entry`, so the entry has to be stored first.
    _entry = std::move(entry);
    _rebuild();
}

void EditorCellSelectionOverlay::update()
{
    if (_entry)
        _rebuild();
}

void EditorCellSelectionOverlay::_rebuild()
{
    Entry &entry = *_entry;
    // The pointers turn null when the window is destroyed along with its children.
    if (!entry.window || !entry.toolbar)
        return;
    // An outdated request yields no anchors, which hides the widgets but keeps the entry; a later
    // update can show them again.
    const bool current = !_disposed && entry.request.isCurrent();
    const std::optional<QRectF> startGlobal = current ? entry.request.anchorFor(true) : std::nullopt;
    const std::optional<QRectF> endGlobal = current ? entry.request.anchorFor(false) : std::nullopt;
    const std::optional<QRectF> start =
        startGlobal ? std::optional(fromGlobal(*entry.window, *startGlobal)) : std::nullopt;
    const std::optional<QRectF> end = endGlobal ? std::optional(fromGlobal(*entry.window, *endGlobal)) : std::nullopt;
    const std::optional<QRectF> primary = start ? start : end;

    for (const auto &[handle, rect] : {std::pair{entry.start, start}, std::pair{entry.end, end}}) {
        if (!handle)
            continue;
        handle->setVisible(rect.has_value());
        if (rect) {
            handle->place(*rect);
            handle->raise();
        }
    }
    if (!primary) {
        entry.toolbar->hide();
        return;
    }

    auto *layout = entry.toolbar->layout();
    // A button may be running the press that asked for this rebuild: it goes after the event.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        // `takeAt` hands over the layout item, and deleting it does not delete its widget.
        delete item;
    }
    for (const Item &item : entry.request.items()) {
        auto *button = new QToolButton(entry.toolbar);
        button->setObjectName(u"editor-cell-selection-"_s + item.key);
        button->setText(item.label);
        button->setAutoRaise(true);
        QObject::connect(button, &QToolButton::clicked, button, [this, onPressed = item.onPressed] {
            if (_entry && _entry->request.isCurrent())
                onPressed();
        });
        layout->addWidget(button);
    }
    entry.toolbar->adjustSize();
    const QSize size = entry.toolbar->sizeHint();
    // When there is no room above, the toolbar goes under the selection's end so that it does not
    // cover the selected lines. With a height of 30 and a start line at 20, y is 20 - 8 - 30 =
    // -18, so an end line whose bottom is 40 puts it at 48.
    const QRectF below = end ? *end : *primary;
    double x = primary->center().x() - size.width() / 2.0;
    double y = primary->top() - kToolbarGap - size.height();
    if (y < 0)
        y = below.bottom() + kToolbarGap;
    // The inner `max` keeps the upper bound from falling below 0 when the toolbar is wider than
    // the window, as `clamp` requires.
    x = std::clamp(x, 0.0, std::max(0.0, static_cast<double>(entry.window->width() - size.width())));
    entry.toolbar->setGeometry(QRect(QPointF(x, y).toPoint(), size));
    entry.toolbar->show();
    entry.toolbar->raise();
}

void EditorCellSelectionOverlay::hide()
{
    if (!_entry)
        return;
    for (QWidget *widget : {static_cast<QWidget *>(_entry->toolbar.data()),
                            static_cast<QWidget *>(_entry->start.data()), static_cast<QWidget *>(_entry->end.data())}) {
        // Deletion is deferred because a button or handle may still be handling the event that led
        // here.
        if (widget)
            widget->deleteLater();
    }
    _entry.reset();
}

void EditorCellSelectionOverlay::dispose()
{
    hide();
    _disposed = true;
}

} // namespace orvel
