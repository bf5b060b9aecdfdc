#pragma once

#include "editor/controller/editor_row.h"
#include "editor/layout/editor_text_style.h"

#include <QList>
#include <memory>

namespace orvel {

class EditorDocumentController;
class EditorPendingTableDraftStore;
class EditorSectionFolding;
struct EditorViewportMemory;

// Everything a staging A4 layout is built from; objects count by identity. Two polls of the
// editor view with equal keys concern the same preparation, so any change of an input
// throws the running one away.
struct CreatorEditorViewportEntryKey {
    const EditorDocumentController *controller = nullptr;
    int revision = 0;
    int inputGeneration = 0;
    std::shared_ptr<const EditorRowList> rows;
    std::shared_ptr<const QList<int>> lineStarts;
    double width = 0; // the view's, before the body width is derived
    double textScale = 1;
    EditorTextStyle style{};
    int fontMetricsEpoch = 0;
    const EditorSectionFolding *folding = nullptr;
    int foldingVersion = 0;
    const EditorViewportMemory *memory = nullptr;
    const EditorPendingTableDraftStore *drafts = nullptr;
    int pendingDraftRevision = 0;

    bool operator==(const CreatorEditorViewportEntryKey &other) const = default;
};

} // namespace orvel
