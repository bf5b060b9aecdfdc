#pragma once

#include "features/creator/checklist/creator_checklist_text.h"

#include <QPlainTextEdit>

#include <functional>

class QPainter;

namespace orvel {

// The checklist editor's text field: the stored text stays as typed, while each to-do
// marker is hidden under a drawn check box, done titles are struck through and faded, and
// thin guides join nested lines to the line they hang from.
// A click on a marker's box asks for it to be toggled.
class CreatorChecklistField : public QPlainTextEdit {
public:
    explicit CreatorChecklistField(std::function<void(int)> onMarkerClicked, QWidget *parent = nullptr);

    // The offset of the marker under `point` (viewport coordinates), or -1.
    int markerAt(const QPoint &point) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QRectF _boxAt(int markerOffset) const;
    // The indent guides, drawn under the boxes.
    void _paintGuides(QPainter &painter, const QList<CreatorChecklistPaintLine> &lines, const QRect &dirty) const;

    std::function<void(int)> _onMarkerClicked;
};

} // namespace orvel
