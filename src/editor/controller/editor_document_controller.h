#pragma once

#include "core/utils/change_notifier.h"
#include "core/utils/clock.h"
#include "domain/models/creator/creator_idea_document_block.h"
#include "domain/models/creator/creator_idea_task.h"
#include "editor/controller/editor_editing_value.h"
#include "editor/controller/editor_input_lease.h"
#include "editor/controller/editor_prepared_clipboard_cut.h"
#include "editor/controller/editor_row.h"
#include "editor/controller/editor_row_replacement.h"
#include "editor/search/editor_prepared_text_replacement.h"
#include "editor/search/editor_text_search.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

struct EditorControllerOptions {
    // The portable identity (a note block id) of the row with a local key, for the
    // anchors of rows without a stored id.
    std::function<std::optional<QString>(int localKey)> portableIdentityForRow{};
    // The creation time of new rows.
    Clock clock = systemClock;
};

// The editable model of one document column: block rows and one text value over them in
// which the titles are joined by "\n". Every change goes through one installation, which
// validates the rows it changes against the rest before anything changes, and listeners
// hear of it after. Lives on the UI thread.
class EditorDocumentController : public ChangeNotifier {
public:
    explicit EditorDocumentController(const QList<CreatorIdeaDocumentBlock> &blocks = {},
                                      EditorControllerOptions options = {});
    static std::unique_ptr<EditorDocumentController> fromTasks(const QList<CreatorIdeaTask> &tasks,
                                                               Clock clock = systemClock);
    ~EditorDocumentController() override;

    // Each installation replaces the row list and line start list objects; the pointers
    // tell layouts cheaply whether anything was installed since they looked. A list still
    // held when the next change comes keeps what it held, at the cost of one copy.
    const EditorRowList &rows() const { return *_rows; }
    const std::shared_ptr<const EditorRowList> &rowList() const { return _rows; }
    const QList<int> &lineStarts() const { return *_lineStarts; }
    const std::shared_ptr<const QList<int>> &lineStartList() const { return _lineStarts; }
    const EditorEditingValue &value() const { return _value; }
    int revision() const { return _revision; }
    int inputGeneration() const { return _inputGeneration; }
    bool inputSuspended() const { return !_inputLeases.empty(); }
    bool compositionIsActive() const;
    bool canUndo() const { return !_undoStack.isEmpty() || _compositionSnapshot.has_value(); }
    bool canRedo() const { return !_redoStack.isEmpty(); }
    std::optional<QString> portableIdentityForRow(int localKey) const;
    // The column text with [start, end) replaced by `inserted`, for a value about to be
    // applied: written over the text the controller last replaced when nothing holds that.
    QString textWithReplacement(int start, int end, QStringView inserted);
    // Makes the buffer the next textWithReplacement writes into ready, with room for a few
    // more characters, while the user has not typed yet: the first keystroke then waits
    // neither for a buffer the size of the whole text nor for its pages.
    void prepareTextReplacement();
    // The index of the row of `localKey` when that row holds a table.
    std::optional<int> tableRowIndex(int localKey) const;

    int rowAtOffset(int offset) const;
    void setSelection(const EditorTextSelection &selection);
    // Replaces the whole content after an outside change; surviving ids keep their keys.
    void loadTasks(const QList<CreatorIdeaTask> &tasks);
    QList<CreatorIdeaDocumentBlock> exportBlocks() const;
    // After a save: the id the save gave each row whose id changed, by local key, and the
    // ids of every task that exists now. Rewrites the history too.
    void acknowledgePersistence(const QHash<int, qint64> &idsByLocalKey, const QSet<qint64> &existingIds);

    std::shared_ptr<EditorInputLease> suspendInput();
    EditorInputCapability captureInputCapability() const;
    void dispose() override;

    // A whole new value from the text input connection after a keystroke, an input
    // method update or a finished composition. FormatError when the document refuses it;
    // nothing is installed then. A caller that made the value from the installed one by
    // replacing the range `replaced` of its text says so, and the whole text is not read
    // to find what changed.
    void applyEditingValue(const EditorEditingValue &value, bool enableListShortcuts = false,
                           std::optional<EditorTextRange> replaced = std::nullopt);

    void undo();
    void redo();

    // Commands; each does nothing while disposed, suspended or composing.
    // Replaces the selection; with `parseMarkdown`, pasted todo and list lines become rows.
    void replaceSelection(const QString &text, bool parseMarkdown = false);
    void insertNewline();
    void insertSoftBreak();
    // Remove one whole grapheme cluster; a marker at a row start goes before any join.
    void deleteBackward();
    void deleteForward();
    void indentSelection(bool outdent = false);
    // Swaps the selected sibling blocks with the neighbouring block; false when none moved.
    bool moveSelectedBlocks(bool down);
    void convertToTodo(int rowIndex);
    void toggleTodo(int rowIndex);
    // Makes every selected row that holds no table a todo.
    void setSelectionBlockType();

    // Formatting of the selected text and rows; each command is one undo step.
    void toggleTextMark(DocumentTextMark mark);
    bool selectionHasMark(DocumentTextMark mark) const;
    // FormatError "Başlık düzeyi 0..3 olmalı." outside 0..3.
    void setHeadingLevel(int level);
    std::optional<int> selectionHeadingLevel() const;
    void applyInlineStyle(const std::function<DocumentInlineStyle(const DocumentInlineStyle &)> &transform);
    std::optional<DocumentInlineStyle> selectionInlineStyle() const;
    std::optional<QString> selectionLink() const;
    // A list style other than none turns todos into paragraphs.
    void setListStyle(DocumentListStyle style);
    void applyBlockStyle(const std::function<DocumentBlockStyle(const DocumentBlockStyle &)> &transform);
    std::optional<DocumentBlockStyle> selectionBlockStyle() const;
    void clearTextFormatting();

    // Table blocks: a row whose title is the table's caption. Each change is one undo step.
    // FormatError "Tablo verisi saklama boyutu sınırını aşıyor." for a table over the budget.
    void insertTable(const DocumentTable &table);
    bool updateTable(int localKey, const DocumentTable &table);
    // The block's children move up one level into its place.
    bool removeTableBlock(int localKey);

    // Copy and cut. Copying works in any state; a cut is prepared before the clipboard
    // write and applied after it, only while nothing changed in between.
    EditorClipboardFragment selectedClipboardFragment() const;
    // FormatError "Pano tablosu bulunamadı." without a table row of that key.
    EditorClipboardFragment tableClipboardFragment(int localKey) const;
    std::optional<EditorPreparedClipboardCut> prepareClipboardCut();
    std::optional<EditorPreparedClipboardCut> prepareTableClipboardCut(int localKey);
    bool applyPreparedClipboardCut(const EditorPreparedClipboardCut &cut);

    // Search and replace. The prepare steps return nothing for stale input (another
    // revision, a changed row or cell) and throw FormatError for malformed input.
    QList<EditorContentMatch> findContentMatches(const QString &query, bool caseSensitive) const;
    std::optional<EditorPreparedTextReplacement>
    prepareTextMatchesReplacement(const QList<EditorTextMatch> &matches, const QString &replacement,
                                  int revision);
    std::optional<EditorPreparedTextReplacement>
    prepareContentMatchesReplacement(const QList<EditorContentMatch> &matches, const QString &replacement,
                                     int revision);
    // All or nothing: each controller once, each as one undo step; the replaced count.
    static int applyPreparedTextReplacements(const QList<EditorPreparedTextReplacement> &replacements);

    // Paste. With `plainText` the text takes the formatting of where it lands; fragments
    // with tables keep every table block on rows of its own.
    void replaceClipboardFragment(const EditorClipboardFragment &fragment, bool plainText);
    // The clipboard's plain-text form, as `replaceSelection`; FormatError "Pano metni boyut
    // sınırı aşıldı." past the HTML form's byte limit, before any work on the text, so a
    // huge clipboard cannot freeze the window.
    void replaceSelectionWithClipboardText(const QString &text, bool parseMarkdown);

    static constexpr int kHistoryLimit = 100;

private:
    friend class EditorInputLease;

    // A snapshot of the content. Its value keeps the selection and composing range but
    // not the text, which the rows determine: a hundred steps of a long document would
    // otherwise hold a hundred copies of its text.
    struct EditorState {
        std::shared_ptr<const EditorRowList> rows;
        EditorEditingValue value;
    };
    // One undo or redo step: the rows it puts back in place of the installed ones, so a
    // step holds only what changed, and the value as it was, without its text.
    struct EditorHistoryStep {
        EditorRowReplacement rows;
        EditorEditingValue value;
    };
    // One mark run in column offsets.
    struct GlobalTextRun {
        int start = 0;
        int end = 0;
        int marks = 0;
    };
    struct MarkdownContinuation {
        int marks = 0;
        int offset = 0;
        int revision = 0;
    };
    // The reading of one line as a block: what its marker at the start sets.
    struct ParsedLine {
        std::optional<int> headingLevel{};
        bool quote = false;
        QString text{};
        int indent = 0;
        CreatorIdeaBlockType blockType = CreatorIdeaBlockType::paragraph;
        bool isCompleted = false;
        int markerLength = 0;
        bool hasMarker = false;
        std::optional<DocumentListStyle> listStyle{};
        bool needsTypedCompletion = false;
    };
    struct StructuralSelection {
        int first = 0;
        int last = 0;
        int depth = 0;
        std::optional<int> parent{};
        bool isSiblingRun = false;
    };
    struct StructuralMoveTarget {
        int first = 0;
        int last = 0;
    };
    // The typed text reconciled as it came, and the rows and value after the trigger.
    struct TriggerResult {
        EditorRowList typedRows;
        EditorRowList rows;
        EditorEditingValue value;
    };

    EditorDocumentController(EditorRowList rows, EditorControllerOptions options);
    void _install(EditorRowList rows, int nextKey);

    bool _blocked() const { return isDisposed() || inputSuspended(); }
    // The one installation: every change of rows, value and history passes through here
    // with rows already normal and valid. False when nothing changed.
    bool _assignReplacement(EditorRowReplacement replacement, EditorEditingValue value, bool undoStep,
                            bool notify = true);
    // A whole new list: normalised and validated in full, then installed as the rows that
    // differ from the installed ones.
    bool _assign(EditorRowList rows, EditorEditingValue value, bool undoStep, bool notify = true);
    // Replaces rows and keeps the line starts and ids in step; returns what undoes it.
    EditorRowReplacement _replaceRows(EditorRowReplacement replacement);
    static std::optional<EditorRow> _normalizedRow(const EditorRow &row, int previousDepth);
    EditorRowList _normalizedRows(const EditorRowList &rows);
    // Normal rows for a replacement, widened over the following rows a changed depth
    // moves, and validated against the rest of the list.
    EditorRowReplacement _normalizedReplacement(EditorRowReplacement replacement);
    void _validateRows(const EditorRowList &rows) const;
    void _validateReplacement(const EditorRowReplacement &replacement) const;
    EditorEditingValue _clampValue(EditorEditingValue value) const;
    int _clampOffset(int offset) const;
    EditorRow _newRow(const QString &title, int depth = 0);
    int _takeKey() { return _nextRowKey++; }
    void _releaseInputLease(EditorInputLease *lease);

    EditorState _snapshot() const;
    static QString _stateText(const EditorState &state);
    EditorHistoryStep _historyStep(EditorRowReplacement rows) const;
    // The step back to `state` from the installed rows.
    EditorHistoryStep _historyStepTo(const EditorState &state) const;
    void _pushUndo(EditorHistoryStep step);
    void _finishCompositionForHistory();
    // Applies a step and returns the step that reverses it.
    EditorHistoryStep _restore(EditorHistoryStep step);
    static bool _sameContent(const EditorState &a, const EditorState &b);

    EditorEditingValue _normalizeValue(const EditorEditingValue &value) const;
    // The range [first, second) of the installed text that `text` replaces, as the current
    // selection or a deletion beside the caret explains it; none when neither does.
    std::optional<std::pair<int, int>> _selectionEditRange(const QString &text,
                                                           const EditorTextSelection &selection) const;
    EditorRowList _reconcileRows(const QString &text, const EditorTextSelection &selection);
    // The rows the typed text replaces, normal and valid; reads only the touched rows.
    // `edited` is the range `_selectionEditRange` gave for this text, when it was read.
    EditorRowReplacement _reconcileReplacement(const QString &text, const EditorTextSelection &selection,
                                               std::optional<std::pair<int, int>> edited = std::nullopt);
    // The same before normalisation, which `_reconcileRows` applies to the whole list.
    EditorRowReplacement _rawReconcileReplacement(const QString &text, const EditorTextSelection &selection,
                                                  std::optional<std::pair<int, int>> edited = std::nullopt);
    // The mark runs and styles of rows [first, last], in column offsets.
    QList<GlobalTextRun> _globalRuns(int first, int last) const;
    static QList<GlobalTextRun> _rebaseGlobalRuns(const QList<GlobalTextRun> &runs, int start, int end,
                                                  int insertedLength, std::optional<int> marks);
    static int _marksAtGlobal(const QList<GlobalTextRun> &runs, int offset, bool upstream);
    DocumentTextStyle _globalStyles(int first, int last) const;
    static DocumentTextFormat _formatForGlobalRange(const QList<GlobalTextRun> &runs, int start, int length,
                                                    const DocumentBlockStyle &block, int headingLevel,
                                                    const DocumentTextStyle &columnStyle);
    EditorEditingValue _valueForRows(const EditorRowList &rows) const;

    std::optional<TriggerResult> _normalizeTriggers(const EditorEditingValue &value, bool enableListShortcuts);
    static std::optional<ParsedLine> _parseTrigger(const QString &line, bool allowBareCheckbox = false,
                                                   bool enableListShortcuts = false);
    bool _isTypedTriggerCompletion(const EditorEditingValue &value, int lineStart, const QString &marker) const;
    bool _isEmptyTodoEnter(const EditorEditingValue &value) const;
    EditorRowList _emptyTodoEnterRows(int index) const;
    EditorRowList _emptyListEnterRows(int index) const;
    bool _isBlockMarkerStartBackspace(const EditorEditingValue &value) const;
    bool _removeTodoAtCaret();
    bool _removeListAtCaret();
    static DocumentTextFormat _withoutListStyle(const DocumentTextFormat &format);
    void _applyTypedInlineMarkdown(const EditorEditingValue &previous);

    bool _editable() const { return !_blocked() && !compositionIsActive(); }
    EditorTextSelection _normalizedSelection(const EditorTextSelection &selection) const;
    QList<int> _selectedRowIndices(const EditorTextSelection &selection) const;
    void _replaceRange(int start, int end);
    // Backspace and Delete first delete a non-empty selection; the caret when there was none.
    std::optional<int> _caretAfterDeletingSelection();
    // The grapheme cluster boundary before or after a caret.
    int _graphemeBoundaryBeside(int caret, bool before) const;
    static QList<ParsedLine> _parseMarkdownLines(const QString &text);
    void _splitTableCaption(int rowIndex, int start, int end);
    bool _applyTableCaptionEnter(const EditorEditingValue &value);
    std::optional<StructuralSelection> _structuralSelection() const;
    std::optional<StructuralMoveTarget> _moveTarget(const StructuralSelection &selection, bool down) const;
    void _applyBlockStyle(const std::function<DocumentBlockStyle(const DocumentBlockStyle &)> &transform,
                          bool convertTodos);
    // The selected part [start, end) of a row, in the row's own offsets.
    std::pair<int, int> _selectedPart(int rowIndex, const EditorTextSelection &selection) const;
    // Maps every selected row through `change`; installs when a row changed.
    void _changeSelectedRows(const std::function<EditorRow(const EditorRow &, int start, int end)> &change);
    // The last row of the selection for block commands: the row at the start for a caret,
    // else the row before the end.
    int _lastSelectedRow(const EditorTextSelection &selection) const;
    // The row at a collapsed, valid caret that sits at the row's start, if any.
    std::optional<int> _rowStartingAtCaret() const;

    // Clipboard and table blocks.
    bool _selectionCoversWholeRow(const EditorTextSelection &selection, int index) const;
    bool _selectionTouchesTable(const EditorTextSelection &selection) const;
    bool _applyClipboardCutAcrossTables(const EditorTextSelection &selection);
    void _requireSelectionBoundaries(const EditorTextSelection &selection) const;
    void _replaceClipboardTableFragment(const EditorClipboardFragment &fragment, bool plainText);
    void _replaceClipboardTableSelection(const EditorClipboardFragment &fragment, const EditorTextSelection &selection,
                                         int first, int last);
    EditorRow _pastedRow(const EditorClipboardRow &row, int depth);
    static DocumentTable _documentTableFromClipboard(const EditorClipboardTable &table);

    EditorControllerOptions _options;
    std::shared_ptr<const EditorRowList> _rows;
    std::shared_ptr<const QList<int>> _lineStarts;
    EditorEditingValue _value;
    // The text `_value` held before the last change: the buffer the next one is written into.
    QString _retiredText;
    int _nextRowKey = 1;
    int _revision = 0;
    std::optional<MarkdownContinuation> _markdownContinuation;
    int _inputGeneration = 0;
    std::vector<std::shared_ptr<EditorInputLease>> _inputLeases;
    // The ids of the installed rows, so checking a replacement never reads the others.
    QSet<qint64> _rowIds;
    // Where `tableRowIndex` last found a table row.
    mutable int _tableRowHint = 0;
    QList<EditorHistoryStep> _undoStack;
    QList<EditorHistoryStep> _redoStack;
    std::optional<EditorState> _compositionSnapshot;
    // What capabilities hold instead of the controller, so a destroyed one reads as gone.
    std::shared_ptr<EditorDocumentController *const> _identity;
};

} // namespace orvel
