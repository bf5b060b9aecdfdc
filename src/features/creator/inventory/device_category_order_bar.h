#pragma once

#include "domain/models/creator/creator_device_category.h"

#include <QPointer>
#include <QScrollArea>
#include <functional>
#include <optional>
#include <vector>

class QTimer;

namespace orvel {

class DeviceCategoryDropPlace;

// Where a category dropped on another one goes: just before the one it was dropped on. None
// when nothing moves (dropped on itself or on its right-hand neighbour).
std::optional<int> deviceCategoryDropIndex(int from, int target);

// The ids of the shown categories with the one at `from` moved to `to`, and the ids as shown;
// categories without id are left out of both.
struct DeviceCategoryReorder {
    std::vector<qint64> orderedIds;
    std::vector<qint64> shownIds;
};
DeviceCategoryReorder reorderDeviceCategories(const std::vector<CreatorDeviceCategory> &shown, int from, int to);

// The categories as draggable chips in one scrolling row. A long press of 500 ms picks a chip
// up: its place shows it faded and a copy of it ("device-category-drag-copy": handle and name)
// fades in under the pointer and follows it. Over another chip, that chip's frame fades in;
// released there, the bar reports (from, final index) to `reorder`. A chip's press renames its
// category, its bin deletes it. Chips are named "device-category-chip-" and the category id
// (the index without one), their drop places "device-category-" and the same, and the frames
// of the drop places "device-category-frame-" and the same.
class DeviceCategoryOrderBar : public QScrollArea {
public:
    struct Actions {
        std::function<void(int from, int to)> reorder;
        std::function<void(const CreatorDeviceCategory &)> remove;
        std::function<void(const CreatorDeviceCategory &)> rename;
    };
    DeviceCategoryOrderBar(std::vector<CreatorDeviceCategory> categories, Actions actions, QWidget *parent = nullptr);

    ~DeviceCategoryOrderBar() override;

    static constexpr int kLongPressMs = 500;
    static constexpr int kDragCopyFadeMs = 200;
    static constexpr int kDropFrameFadeMs = 120;

    // The drop rule of a dragged chip released over the chip at `target`.
    void acceptDrop(int from, int target);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *_buildChip(int index);
    QString _keyOf(int index) const;
    int _targetAt(const QPoint &global) const;
    void _pickUp(int index);
    void _moveCopy(const QPoint &global);
    void _hover(int target);
    void _endDrag();

    std::vector<CreatorDeviceCategory> _categories;
    Actions _actions;
    std::vector<DeviceCategoryDropPlace *> _targets;
    std::vector<QWidget *> _chips;
    QTimer *_longPress;
    std::optional<int> _pressed;
    std::optional<int> _dragged;
    int _hovered = -1;
    bool _moved = false;
    QPoint _grab;        // where the pressed chip was taken, in its own coordinates
    QPoint _pointer;     // the pointer's last global position
    QPointer<QWidget> _copy;
};

} // namespace orvel
