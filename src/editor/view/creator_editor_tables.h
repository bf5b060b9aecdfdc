#pragma once

#include "editor/tables/editor_paged_table_surface.h"
#include "editor/tables/editor_table_viewport.h"
#include "editor/view/creator_editor_table_host.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <memory>
#include <optional>

namespace orvel {

class CreatorEditorOrphanDraftTray;
class CreatorEditorTableStructureToolbar;
class CreatorEditorViewport;
class EditorPagedViewportLayout;

// What a paged table surface was last built from.
struct CreatorEditorPagedTableSnapshot {
    EditorDocumentController *controller = nullptr;
    EditorRow row = EditorRow(EditorRowFields{});
    EditorRowList rows{};
    std::shared_ptr<const EditorMeasuredTableLayout> tableLayout{};
    std::shared_ptr<const EditorPagePlan> pagePlan{};
    double pageOriginX = 0; // the layout's tableOriginX
    double canvasWidth = 0;
    double canvasHeight = 0;
    double visibleTop = 0;
    double visibleHeight = 0;
    double textScale = 1.0;
};

// The table views of one editor view: a continuous table panel over each table row the strip
// shows, or a paged table surface for each A4 table with a band in view or an edit under way,
// plus the surfaces kept off screen for tables that vanished while a cell held unaccepted
// text. Every change a table view offers reaches the view's owner only while the controller
// and draft store it was built for are still the view's; the view's transitions freeze and
// thaw all of them together.
class CreatorEditorTables final : public CreatorEditorTableHost {
public:
    explicit CreatorEditorTables(CreatorEditorViewport &view);
    ~CreatorEditorTables() override;

    void placeTables(const CreatorEditorTableFrame &frame) override;
    bool hasActiveComposition() const override;
    bool hasPendingTableChanges() const override;
    bool hasFocusedCell() const override;
    bool flushTables() override;
    void forgetPagedTables() override;
    bool hasUnacceptedTableInput() const override;
    bool suspendInputForTransition(EditorDocumentController &controller) override;
    void rollBackInputSuspension(EditorDocumentController &controller) override;
    bool resumeInputAfterTransition(EditorDocumentController &controller) override;

    // The surfaces kept off screen for tables that vanished under unaccepted text.
    QList<EditorPagedTableSurface *> retainedSurfaces() const;

private:
    friend class CreatorEditorOrphanDraftTray;
    friend class CreatorEditorTableStructureToolbar;

    struct RetainedDraft {
        int rowKey = 0;
        QPointer<EditorPagedTableSurface> surface;
        CreatorEditorPagedTableSnapshot snapshot;
    };

    // Placement (creator_editor_tables.cpp).
    void _placeContinuous(const CreatorEditorTableFrame &frame);
    void _placePaged(const CreatorEditorTableFrame &frame, EditorPagedViewportLayout &layout);
    EditorTableViewportConfiguration _continuousConfiguration(const EditorRowLayout &row,
                                                              const CreatorEditorTableFrame &frame);
    // What a surface shows of a snapshot: its table, pages, place and text scale.
    EditorPagedTableSurfaceConfiguration _projection(const CreatorEditorPagedTableSnapshot &snapshot);
    EditorPagedTableSurfaceConfiguration _pagedConfiguration(const CreatorEditorPagedTableSnapshot &snapshot);
    EditorPagedTableSurfaceConfiguration _retainedConfiguration(const RetainedDraft &entry);
    // The document's undo or redo for a table view built for that controller and store.
    std::function<void()> _historyStep(EditorDocumentController *controller, EditorPendingTableDraftStore *store,
                                       bool redo);
    EditorMessageSink _messageSink();
    // Brings the table rows by key up to date with the controller's installed rows.
    void _followTableRows(const std::shared_ptr<const EditorRowList> &rows);
    void _removeMissingPagedTableSurfaces();
    void _dropPagedTableSurface(int rowKey);
    void _dropAll(bool now);
    static void _discardLater(QWidget *widget);
    void _forgetControllerIfSwapped();
    void _placeOverlays(const CreatorEditorTableFrame &frame);
    // The match the view reveals, else the find panel's current one while it is open.
    std::optional<EditorContentMatch> _currentMatch() const;
    // The matches in the cells of a row: a match revealed from outside alone when asked and it
    // lies there, else the open find panel's.
    QList<EditorContentMatch> _tableFindMatches(int rowKey, bool revealedAlone) const;

    // Changes, drafts and compositions (creator_editor_tables_changes.cpp).
    bool _isCurrentTableOwner(const EditorDocumentController *controller,
                              const EditorPendingTableDraftStore *store) const;
    std::optional<QString> _applyPagedTableChange(int rowKey, const DocumentTable &source,
                                                  const DocumentTable &candidate,
                                                  const EditorDocumentController *expectedController,
                                                  const EditorPendingTableDraftStore *expectedStore,
                                                  bool checkExpectations = true);
    std::optional<QString> _applyOrphanPagedTableChange(const EditorPagedTableSurface *surface,
                                                        const DocumentTable &source, const DocumentTable &changed);
    std::optional<QString> _applyPagedTableStructureChange(int rowKey, const DocumentTable &source,
                                                           const DocumentTable &candidate);
    EditorPendingTableDraftHandle _pendingTableDraftForRow(int rowKey) const;
    bool _draftMatchesRow(const EditorPendingTableDraft &draft, int rowKey) const;
    QList<EditorPendingTableDraftHandle> _orphanPendingTableDrafts() const;
    void _handleCompositionChanged(int rowKey, bool composing);
    void _scheduleTableCompositionReport();
    void _handleActiveCellChanged(int rowKey, const std::optional<QString> &cellId);
    void _revealPagedTableRect(const QRectF &rect);
    void _scheduleFlushWarning(const QString &message);
    void _rememberTableScrollOffset(int rowKey, double offset);
    void _rememberTableVerticalPosition(int rowKey, const EditorTableViewportPosition &position);
    void _retainDraftsBeforeSwap();

    // The structure toolbar and the draft tray (creator_editor_table_actions.cpp).
    struct ActionSource {
        std::optional<std::pair<int, int>> position; // row, column
        DocumentTable table;
    };
    std::optional<ActionSource> _pagedTableActionSource(int rowKey) const;
    void _insertPagedTableRow(int rowKey, bool above);
    void _insertPagedTableColumn(int rowKey, bool left);
    void _removePagedTableLine(int rowKey, bool column);
    EditorPagedTableSurface *_surfaceHoldingPendingTableDraft(const EditorPendingTableDraft &draft) const;
    void _retryPendingTableDraft(const EditorPendingTableDraftHandle &draft);
    void _copyPendingTableDraft(const EditorPendingTableDraftHandle &draft);
    void _discardPendingTableDraft(const EditorPendingTableDraftHandle &draft);
    void _retryOrphanPagedTableDraft(EditorPagedTableSurface *surface);
    void _copyOrphanPagedTableDraft(EditorPagedTableSurface *surface);
    void _discardOrphanPagedTableDraft(EditorPagedTableSurface *surface);

    CreatorEditorViewport &_view;
    // The controller and the store the table views stand for; a swap shows as another one.
    EditorDocumentController *_controller = nullptr;
    EditorPendingTableDraftStore *_store = nullptr;
    std::shared_ptr<const EditorRowList> _seenRows;
    // The rows of `_seenRows` that hold a table, by key.
    QHash<int, EditorRow> _tableRows;

    QHash<int, QPointer<EditorTableViewport>> _inlineTables;
    QHash<int, QPointer<EditorPagedTableSurface>> _pagedSurfaces;
    QHash<int, CreatorEditorPagedTableSnapshot> _pagedSnapshots;
    QList<RetainedDraft> _retained;
    QSet<int> _applyingTableRows;
    QHash<int, QString> _pagedActiveCells;
    std::optional<int> _activePagedTableRow;
    QSet<int> _composingRows;
    QHash<int, int> _handledMatchReveals;
    // The draft each paged surface last published, by row key.
    QHash<int, EditorPendingTableDraftHandle> _publishedDrafts;
    bool _compositionReportScheduled = false;
    bool _compositionRefreshScheduled = false;
    bool _activeCellRebuildScheduled = false;
    bool _lastReportedComposition = false;
    // What the last suspension froze that was not frozen before it.
    QList<QPointer<EditorPagedTableSurface>> _newlyFrozenSurfaces;
    QList<QPointer<EditorTableViewport>> _newlyFrozenTables;
    QPointer<CreatorEditorTableStructureToolbar> _toolbar;
    QPointer<CreatorEditorOrphanDraftTray> _tray;
};

} // namespace orvel
