#pragma once

#include "editor/controller/editor_row.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <memory>

namespace orvel {

// The rows a heading folds: [headingIndex + 1, endIndex), never empty.
struct EditorHeadingSection {
    int headingIndex = 0;
    int endIndex = 0;

    bool operator==(const EditorHeadingSection &other) const = default;
};

// Which heading sections of one document are folded out of view. Computed from the
// controller's row list; folds are held by heading key, so they survive edits.
class EditorSectionFolding {
public:
    const std::shared_ptr<const EditorRowList> &rows() const { return _rows; }
    const QHash<int, EditorHeadingSection> &sections() const { return _sections; }
    // The keys of the headings that head a section: one set object while the sections
    // stand, so a layout tells it unchanged at once.
    const QSet<int> &headingKeys() const { return _headingKeys; }
    const QSet<int> &hiddenRowKeys() const { return _hiddenRowKeys; }
    QSet<int> collapsedKeys() const { return _collapsed; }
    int version() const { return _version; }

    // Nothing happens for the list object already held; an edit that keeps every heading
    // and the row count (typing in a row) keeps the sections as they were.
    void updateRows(const std::shared_ptr<const EditorRowList> &rows);
    // False when the key heads no section.
    bool toggle(int headingKey);
    // Opens every folded section hiding a row of [start, end]; false when none did.
    bool revealRows(int start, int end);

private:
    void _rebuildHiddenRows();

    std::shared_ptr<const EditorRowList> _rows = std::make_shared<const EditorRowList>();
    QHash<int, EditorHeadingSection> _sections;
    QSet<int> _headingKeys;
    QSet<int> _collapsed;
    QSet<int> _hiddenRowKeys;
    int _version = 0;
};

} // namespace orvel
