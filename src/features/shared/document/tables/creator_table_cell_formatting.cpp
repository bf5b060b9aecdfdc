// The table editor's formatting of the selected cell: every change goes through
// _applyCellFormat (or, for lists, changes the text too) and is one step of the draft.
#include "features/shared/document/tables/creator_table_editor_dialog.h"

#include "features/shared/document/dialogs/creator_text_style_dialog.h"
#include "features/shared/document/tables/table_cell_format_rules.h"
#include "features/shared/document/tables/table_cell_format_toolbar.h"
#include "features/shared/document/tables/table_cell_text_controller.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QString kFormatRefused = u"Biçim uygulanamadı. Taslak değişmedi."_s;
const QString kTargetStale = u"Hücre veya tablo değişti; eski biçim uygulanmadı."_s;

constexpr DocumentTextMark kMarks[] = {DocumentTextMark::bold, DocumentTextMark::italic, DocumentTextMark::underline,
                                       DocumentTextMark::strikeThrough};

} // namespace

// The gate for the formatting paths here: the cell must be the selected one, and its field must
// hold exactly the draft's text. Format ranges are offsets into that text, so a field that differs
// from the draft would put them on the wrong characters.
bool CreatorTableEditorDialog::_canFormatCell(const QString &cellId) const
{
    if (_blocked() || _selectedCellId != cellId)
        return false;
    const DocumentTableCell *cell = _cell(cellId);
    const TableCellTextController *controller = _controllers.value(cellId);
    if (!cell || !controller || controller->text() != cell->text())
        return false;
    return isFormattableTableCellSelection(cell->text(), controller->selection());
}

// Runs `transform` on the cell's current format and stores the result as one undo step. The passed
// selection is checked as well as the field's own, because a menu or dialog may have captured it
// earlier.
void CreatorTableEditorDialog::_applyCellFormat(const QString &cellId, TableCellSelection selection,
                                                const FormatTransform &transform)
{
    if (!_canFormatCell(cellId) || !isFormattableTableCellSelection(_cell(cellId)->text(), selection))
        return;
    TableCellTextController *controller = _controllers.value(cellId);
    try {
        const DocumentTextFormat format = transform(_cell(cellId)->format());
        // The transform and the update both run before anything is assigned, so an exception from
        // either leaves the draft, the field and the undo history as they were.
        DocumentTable next = _draft.updateCell(cellId, {.format = format});
        // A transform that changes nothing records no undo step, though the field still gets focus
        // and the view is refreshed below.
        if (!(next == _draft)) {
            controller->setFormat(format);
            _recordUndo();
            _setDraft(std::move(next));
            _selectedCellId = cellId;
            _error.reset();
        }
    } catch (const std::exception &) {
        _error = kFormatRefused;
    }
    controller->setFocus();
    _refresh();
}

void CreatorTableEditorDialog::_toggleMark(const QString &cellId, DocumentTextMark mark)
{
    const TableCellTextController *controller = _controllers.value(cellId);
    if (!controller || !_canFormatCell(cellId))
        return;
    const TableCellSelection selection = controller->selection();
    const DocumentTableCell *cell = _cell(cellId);
    if (!isFormattableTableCellSelection(cell->text(), selection, true))
        return;
    // The mark's state is read once for the range, then inverted: if hasMark reports bold for 2 to
    // 5, the whole range loses bold, otherwise the whole range gains it.
    const bool covered = cell->format().hasMark(selection.start(), selection.end(), mark);
    _applyCellFormat(cellId, selection, [&](const DocumentTextFormat &format) {
        return format.applyMark(selection.start(), selection.end(), mark, !covered);
    });
}

// Entry for choices made after focus may have left the cell. An outdated target is reported to the
// user rather than applied to whatever is selected now; an absent one is ignored silently.
void CreatorTableEditorDialog::_applyMenuFormat(std::optional<StyleTarget> target, const FormatTransform &transform)
{
    if (!target)
        return;
    if (!_styleTargetIsCurrent(*target)) {
        _error = kTargetStale;
        _refresh();
        return;
    }
    _applyCellFormat(target->cellId, target->selection, transform);
    _restoreCellEditingState(*target);
}

void CreatorTableEditorDialog::_clearCellFormatting(const QString &cellId)
{
    const TableCellTextController *controller = _controllers.value(cellId);
    if (!controller || !_canFormatCell(cellId))
        return;
    const TableCellSelection selection = controller->selection();
    _applyCellFormat(cellId, selection, [selection](const DocumentTextFormat &format) {
        return tableCellClearedFormat(format, selection);
    });
}

void CreatorTableEditorDialog::_editBlockStyle(const QString &cellId)
{
    // Paragraph style belongs to the cell as a whole, so the target is captured without requiring
    // text, unlike the inline style below.
    const std::optional<StyleTarget> target = _captureStyleTarget(false);
    if (!target || target->cellId != cellId)
        return;
    // The answer arrives later, when this editor may already be destroyed; the guarded pointer
    // then reads null and the answer is dropped.
    const QPointer<CreatorTableEditorDialog> alive(this);
    showCreatorParagraphStyleDialog(
        this, _cell(cellId)->format().style().block(),
        [alive, target = *target](std::optional<CreatorBlockStyleTransform> change) {
            // An empty FormatTransform carries a cancelled dialog to _styleDialogAnswered, which
            // tests it as a boolean.
            if (alive)
                alive->_styleDialogAnswered(target, change ? FormatTransform([change = *change](const DocumentTextFormat &format) {
                    return format.withStyle(format.style().withBlock(change(format.style().block())));
                }) : FormatTransform());
        });
}

void CreatorTableEditorDialog::_editInlineStyle(const QString &cellId)
{
    const std::optional<StyleTarget> target = _captureStyleTarget(true);
    if (!target || target->cellId != cellId)
        return;
    const QPointer<CreatorTableEditorDialog> alive(this);
    showCreatorInlineStyleDialog(
        this, tableCellSelectionInlineStyle(*_cell(cellId), target->selection),
        [alive, target = *target](std::optional<CreatorInlineStyleTransform> change) {
            const TableCellSelection selection = target.selection;
            if (alive)
                alive->_styleDialogAnswered(target, change ? FormatTransform([change = *change, selection](const DocumentTextFormat &format) {
                    // Applies the change to each style piece in the captured range, so fields the
                    // user left alone keep their differing values in a mixed selection.
                    return format.withStyle(format.style().applyRange(selection.start(), selection.end(), change));
                }) : FormatTransform());
        });
}

// An outdated target shows an error only when there was a change to apply; after a cancel it is
// passed over silently, and a current one gets its selection and focus back.
void CreatorTableEditorDialog::_styleDialogAnswered(const StyleTarget &target, const FormatTransform &transform)
{
    if (transform)
        _applyMenuFormat(target, transform);
    else if (_styleTargetIsCurrent(target))
        _restoreCellEditingState(target);
}

// Separate from _applyCellFormat because a list style can rewrite the cell's text too: text and
// format go into one updateCell call, so a single undo step covers both.
void CreatorTableEditorDialog::_applyCellListStyle(std::optional<StyleTarget> target, DocumentListStyle style)
{
    if (!target)
        return;
    if (!_styleTargetIsCurrent(*target)) {
        _error = kTargetStale;
        _refresh();
        return;
    }
    if (!_canFormatCell(target->cellId))
        return;
    const QString cellId = target->cellId;
    try {
        const TableCellListStyleChange change = tableCellWithListStyle(*_cell(cellId), target->selection, style);
        DocumentTable next = _draft.updateCell(cellId, {.text = change.text, .format = change.format});
        if (!(next == _draft)) {
            _recordUndo();
            _setDraft(std::move(next));
            _selectedCellId = cellId;
            _error.reset();
            // The fields are synchronised before the selection is set, since change.selection is
            // measured in the new text; the comparison below skips it if the field does not hold
            // that text.
            _syncControllers();
            TableCellTextController *controller = _controllers.value(cellId);
            if (controller->text() == change.text)
                controller->setSelection(change.selection);
            controller->setFocus();
        }
    } catch (const std::exception &) {
        _error = kFormatRefused;
    }
    _refresh();
}

// Takes a snapshot of cell, draft generation, selection and text, which _styleTargetIsCurrent
// later compares with the live state. Empty when no cell is selected or formatting is not allowed
// there.
std::optional<CreatorTableEditorDialog::StyleTarget> CreatorTableEditorDialog::_captureStyleTarget(bool requireText) const
{
    if (!_selectedCellId || !_canFormatCell(*_selectedCellId))
        return std::nullopt;
    const DocumentTableCell *cell = _cell(*_selectedCellId);
    const TableCellSelection selection = _controllers.value(*_selectedCellId)->selection();
    if (!isFormattableTableCellSelection(cell->text(), selection, requireText))
        return std::nullopt;
    return StyleTarget{*_selectedCellId, _draftGeneration, selection, cell->text()};
}

// The draft and the field must both still hold the captured text, with the same selection and no
// input-method composition in progress; any difference makes the target outdated.
bool CreatorTableEditorDialog::_styleTargetIsCurrent(const StyleTarget &target) const
{
    if (target.draftGeneration != _draftGeneration || _selectedCellId != target.cellId)
        return false;
    const DocumentTableCell *cell = _cell(target.cellId);
    const TableCellTextController *controller = _controllers.value(target.cellId);
    return cell && cell->text() == target.text && controller && controller->text() == target.text
           && controller->selection() == target.selection && !controller->isComposing();
}

// Does not compare the draft generation, because _applyMenuFormat also calls it after an applied
// change. Matching text is enough for the old offsets to be usable, and a selection that no longer
// qualifies is skipped while focus still returns.
void CreatorTableEditorDialog::_restoreCellEditingState(const StyleTarget &target)
{
    const DocumentTableCell *cell = _cell(target.cellId);
    TableCellTextController *controller = _controllers.value(target.cellId);
    if (_selectedCellId != target.cellId || !cell || !controller || controller->text() != cell->text())
        return;
    if (isFormattableTableCellSelection(cell->text(), target.selection))
        controller->setSelection(target.selection);
    controller->setFocus();
}

void CreatorTableEditorDialog::_refreshFormatToolbar()
{
    TableCellFormatToolbarState state;
    const DocumentTableCell &cell = _draft.rows()[_selectedRowIndex()].cells()[_selectedColumnIndex()];
    const TableCellTextController *controller = _controllers.value(cell.id());
    state.formattable = controller && _canFormatCell(cell.id());
    // The controller is dereferenced only when formattable is true, which already implies it is
    // not null.
    state.rangeSelected = state.formattable && !controller->selection().isCollapsed();
    if (state.rangeSelected) {
        const TableCellSelection selection = controller->selection();
        // Marks are combined as bits, so a selection reported both bold and italic gives int(bold)
        // | int(italic). With a collapsed selection the loop is skipped and no mark is added.
        for (const DocumentTextMark mark : kMarks)
            if (cell.format().hasMark(selection.start(), selection.end(), mark))
                state.coveringMarks |= int(mark);
    }
    // Heading, list style and emptiness come from the draft cell, so the toolbar receives them
    // even while formatting is not allowed.
    state.headingLevel = cell.format().headingLevel();
    state.listStyle = tableCellListStyle(cell);
    state.formatEmpty = cell.format().isEmpty();
    _formatToolbar->show(state);
}

} // namespace orvel
