#pragma once

#include "core/utils/clock.h"
#include "domain/document/incremental_text_document_content.h"
#include "domain/document/text_document_column.h"
#include "editor/controller/editor_document_controller.h"
#include "editor/tables/editor_pending_table_draft_store.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {

// The editing model of one note column: a controller built from the column's stored blocks
// and the block id of every row, so the rows go back into the note as the blocks they came
// from. A new row gets an id never handed out before in this editor's life. UI thread only.
class NoteColumnEditor {
public:
    using IdSource = std::function<QString()>;

    // FormatError when the column alone is not a valid note content.
    explicit NoteColumnEditor(const TextDocumentColumn &column, Clock clock = systemClock,
                              IdSource newId = nullptr);
    ~NoteColumnEditor();
    NoteColumnEditor(const NoteColumnEditor &) = delete;
    NoteColumnEditor &operator=(const NoteColumnEditor &) = delete;

    const QString &columnId() const { return _columnId; }
    EditorDocumentController &controller() { return *_controller; }
    const EditorDocumentController &controller() const { return *_controller; }

    // The column as it is now, for saving.
    TextDocumentColumn exportColumn(double weight);
    // The column with the table-cell edits the document has not accepted yet, for the crash
    // draft: a draft whose row has been deleted brings the row (and its deleted parents)
    // back at its old place.
    TextDocumentColumn exportRecoveryColumn(const QList<EditorPendingTableDraftHandle> &drafts, double weight);

    // Sets the flag and disposes the controller, once.
    void dispose();
    bool isDisposed() const { return _disposed; }

private:
    struct RecoveryRow {
        EditorRow row;
        TextDocumentBlock block;
    };
    using RecoveryRows = std::vector<RecoveryRow>;

    QString _blockIdOf(const EditorRow &row);
    TextDocumentBlock _exportRow(const EditorRow &row, bool identityMustBeKnown,
                                 const std::optional<DocumentTable> &table = std::nullopt);
    bool _holdsOnlyPlaceholder() const;
    QList<TextDocumentBlock> _exportLiveBlocks();
    RecoveryRows _exportLiveRows();
    void _addPendingDraft(RecoveryRows &rows, const EditorPendingTableDraft &draft, QSet<int> &handled,
                          std::map<int, EditorRow> &taken);
    TextDocumentColumn _column(QList<TextDocumentBlock> blocks, double weight);
    void _requireLive() const;

    QString _columnId;
    IdSource _newId;
    QSet<QString> _usedIdentities;
    QHash<int, QString> _blockIds;
    // The rows the last export read and the block each became, in order.
    struct Export {
        EditorRowList rows;
        QList<TextDocumentBlock> blocks;
    } _exported;
    // Checks each exported column as a note content of its own.
    IncrementalTextDocumentContent _exportCheck;
    std::unique_ptr<EditorDocumentController> _controller;
    bool _disposed = false;
};

} // namespace orvel
