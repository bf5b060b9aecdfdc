#pragma once

#include "domain/document/document_revision_snapshot.h"

#include <QWidget>

class QLabel;

namespace orvel {

// One saved state of a creator document, read-only: its title, the counts of columns and
// blocks, then every column with its blocks as formatted text (headings, marks, colours,
// links drawn but never followed, list markers, to-do state, quotes, indentation, the
// metadata line, tables) and the legacy document text some snapshots carry. Up to two
// columns without a legacy text stand side by side from a width of 560, each scrolling by
// itself; otherwise one list holds the legacy panel and every column in turn. Lists create
// their block views only as they scroll into view. Every text is selectable.
class CreatorDocumentSnapshotPreview : public QWidget {
public:
    explicit CreatorDocumentSnapshotPreview(DocumentRevisionSnapshot snapshot, QWidget *parent = nullptr);

    bool isSideBySide() const { return _sideBySide.value_or(false); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _layoutBody(int width);

    DocumentRevisionSnapshot _snapshot;
    std::optional<bool> _sideBySide;
    QWidget *_body;
};

// Shows `snapshot` in `holder` (a widget with a layout) in place of what it showed.
void showSnapshotPreviewIn(QWidget &holder, const DocumentRevisionSnapshot &snapshot);

} // namespace orvel
