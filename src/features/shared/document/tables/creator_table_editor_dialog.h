#pragma once

#include "domain/document/document_table.h"
#include "features/shared/document/tables/table_cell_selection.h"
#include "ui/dialogs/orvel_dialog.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace orvel {

class CreatorTableEditorGrid;
class TableCellFormatToolbar;
class TableCellTextController;

// Applies the edited table to the document: nothing when it did, the Turkish reason when it
// refused.
using CreatorTableApply = std::function<std::optional<QString>(const DocumentTable &table)>;

// "Tabloyu düzenle" ("creator-table-editor-dialog"): one table of a creator document edited
// as a draft grid, with its own undo and redo of at most 100 steps. Nothing reaches the
// document until "Kaydet" hands the draft to `onApply`; when that accepts it the dialog
// closes with the draft, when it refuses the dialog stays open with the reason and the draft.
class CreatorTableEditorDialog : public QDialog {
public:
    static constexpr qsizetype kUndoLimit = 100;

    CreatorTableEditorDialog(QWidget *root, DocumentTable table, CreatorTableApply onApply,
                             DialogPop<DocumentTable> pop);
    ~CreatorTableEditorDialog() override;

    // Whether the content scrolls as a whole (a low window or large text).
    bool isCompact() const { return _compact; }
    void reject() override;

private:
    using FormatTransform = std::function<DocumentTextFormat(const DocumentTextFormat &)>;

    // The target of a heading or list menu or a style dialog, taken when it opened.
    struct StyleTarget {
        QString cellId;
        quint64 draftGeneration = 0;
        TableCellSelection selection;
        QString text;
    };

    void _build(int height);
    QWidget *_buildStructureToolbar();
    void _refresh();

    const DocumentTableCell *_cell(const QString &cellId) const;
    int _selectedRowIndex() const;
    int _selectedColumnIndex() const;
    int _selectedColumnIndexFor(const DocumentTable &table) const;
    bool _hasActiveComposition() const;
    bool _hasPendingEdit() const;
    bool _blocked() const { return _hasPendingEdit() || _confirmingRemoval; }

    void _setDraft(DocumentTable table);
    void _syncControllers();
    void _cellChanged(const QString &cellId, TableCellTextController *controller);
    void _selectCell(const QString &cellId);
    void _selectCellAt(int rowIndex, int columnIndex);
    void _recordUndo();
    // One structural step: the new table and the cell to select in it, or `failure` on the
    // error line with the draft unchanged.
    void _applyStructure(const std::function<DocumentTable()> &makeTable,
                         const std::function<QString(const DocumentTable &)> &cellToSelect, const QString &failure);
    // Runs `remove` at once, or after a yes when `ask` is set, and only while the draft and the
    // selection are still those it started from.
    void _removeAfterConfirmation(const QString &word, bool ask, std::function<void()> remove);
    void _insertRow();
    void _insertColumn();
    void _removeRow();
    void _removeColumn();
    void _toggleHeaderRow();
    void _confirmRemoval(const QString &word, std::function<void(bool)> answer);
    void _undoEdit();
    void _redoEdit();
    void _restore(DocumentTable table);
    void _save();

    // The selected cell's formatting (table_cell formatting).
    bool _canFormatCell(const QString &cellId) const;
    void _applyCellFormat(const QString &cellId, TableCellSelection selection, const FormatTransform &transform);
    void _toggleMark(const QString &cellId, DocumentTextMark mark);
    void _applyMenuFormat(std::optional<StyleTarget> target, const FormatTransform &transform);
    void _clearCellFormatting(const QString &cellId);
    void _editBlockStyle(const QString &cellId);
    void _editInlineStyle(const QString &cellId);
    // What a style dialog answered for `target`: a change of the format, or none when cancelled.
    void _styleDialogAnswered(const StyleTarget &target, const FormatTransform &transform);
    void _applyCellListStyle(std::optional<StyleTarget> target, DocumentListStyle style);
    std::optional<StyleTarget> _captureStyleTarget(bool requireText) const;
    bool _styleTargetIsCurrent(const StyleTarget &target) const;
    void _restoreCellEditingState(const StyleTarget &target);
    void _refreshFormatToolbar();

    DocumentTable _draft;
    // Raised with every new draft: a captured target is current only for the draft it saw.
    quint64 _draftGeneration = 0;
    CreatorTableApply _onApply;
    DialogPop<DocumentTable> _pop;
    QList<DocumentTable> _undoStack;
    QList<DocumentTable> _redoStack;
    // One text field per cell of the draft, which is also the cell's keyboard focus.
    QHash<QString, TableCellTextController *> _controllers;
    std::optional<StyleTarget> _headingMenuTarget;
    std::optional<StyleTarget> _listMenuTarget;
    std::optional<QString> _selectedCellId;
    bool _syncing = false;
    bool _confirmingRemoval = false;
    std::optional<QString> _error;

    bool _compact = false;
    double _textScale = 1.0;
    QToolButton *_undo = nullptr;
    QToolButton *_redo = nullptr;
    QToolButton *_addRow = nullptr;
    QToolButton *_removeRowButton = nullptr;
    QToolButton *_addColumn = nullptr;
    QToolButton *_removeColumnButton = nullptr;
    QToolButton *_headerRow = nullptr;
    TableCellFormatToolbar *_formatToolbar = nullptr;
    QLabel *_selection = nullptr;
    QLabel *_errorLine = nullptr;
    QLabel *_compositionNotice = nullptr;
    QLabel *_pendingNotice = nullptr;
    CreatorTableEditorGrid *_grid = nullptr;
    QPushButton *_cancel = nullptr;
    QPushButton *_saveButton = nullptr;
};

// Opens the table editor over the window of `context` for `table`; `onResult` gets the saved
// table, or nothing when the user left without saving.
QDialog *showCreatorTableEditorDialog(QWidget *context, DocumentTable table, CreatorTableApply onApply,
                                      std::function<void(std::optional<DocumentTable>)> onResult);

} // namespace orvel
