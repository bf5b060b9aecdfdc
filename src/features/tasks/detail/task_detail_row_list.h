#pragma once

#include <QListView>
#include <QRect>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace orvel {

// A list of the task detail page, inside the page's own scrolling: as tall as its rows, with no
// scroll bar of its own. Its delegate paints the rows; the controls of a row are named by keys,
// and a click on one reaches `clicked` with its key (an empty key for the rest of the row).
class TaskDetailRowList : public QListView {
public:
    using Control = std::pair<QString, QRect>;
    struct Behaviour {
        // The keys and rectangles of the controls of `row`, drawn in `rowRect`.
        std::function<std::vector<Control>(int row, const QRect &rowRect)> controls;
        std::function<void(int row, const QString &control, QPoint globalPosition)> clicked;
        std::function<void(int row, QPoint globalPosition)> contextMenu;
        // The tooltip of a control, or empty.
        std::function<QString(int row, const QString &control)> toolTip;
    };

    TaskDetailRowList(const QString &name, Behaviour behaviour, QWidget *parent = nullptr);

    // Where the control of `key` is drawn in the viewport; empty when no row shows it.
    QRect controlRect(const QString &key) const;
    // Takes the height of all rows; called after the rows changed.
    void fitToRows();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // The row and the control under `position` (viewport coordinates).
    std::pair<int, QString> _hit(const QPoint &position) const;

    Behaviour _behaviour;
};

} // namespace orvel
