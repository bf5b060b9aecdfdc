#pragma once

#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <optional>

namespace orvel {

// One end of an edited cell's selection, drawn as a drop below that end's caret line and
// dragged by the pointer; accessibility reads "Seçim başlangıcı" or "Seçim sonu".
class EditorCellSelectionHandle : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSize = 22;

    EditorCellSelectionHandle(bool isStart, QWidget *parent);

    // `rect` is the caret rectangle of the selection end, in the parent's coordinates.
    void place(const QRectF &rect);
    // Told the global point the handle's anchor is dragged to.
    void setOnDrag(std::function<void(QPointF global)> onDrag) { _onDrag = std::move(onDrag); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointF _anchorInBox() const;

    bool _isStart;
    std::function<void(QPointF)> _onDrag;
    std::optional<QPointF> _grab; // the pointer's distance from the anchor point during a drag
};

} // namespace orvel
