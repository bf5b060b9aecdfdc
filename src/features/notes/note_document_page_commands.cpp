/*
 * Runs the note page's toolbar commands: export, replace, overview, links and changing the column
 * count. The four dialog commands share one slot, _command, whose token is handed to the dialog
 * and its callbacks, so switching the token off tells all of them that the command has ended. Each
 * dialog callback first checks through a weak pointer that the page still exists, then that the
 * session it started with is still the one shown, and finally gives the slot back through
 * _finishCommand. Changing the column count takes no slot; it ends the running command, blocks new
 * ones with _busy and saves the editors before it touches the columns.
 */
#include "features/notes/note_document_page.h"

#include "core/utils/worker_pool.h"
#include "domain/repositories/notes_store_port.h"
#include "editor/controller/editor_document_controller.h"
#include "features/notes/links/note_links_dialog.h"
#include "features/notes/session/note_column_editor.h"
#include "features/shared/document/columns/creator_column_count_picker.h"
#include "features/shared/document/dialogs/creator_document_export_actions.h"
#include "features/shared/document/dialogs/creator_document_export_dialog.h"
#include "features/shared/document/dialogs/creator_document_overview_dialog.h"
#include "features/shared/document/dialogs/creator_document_replace_dialog.h"
#include "features/shared/document/creator_native_document_editor.h"
#include "features/shared/recovery/creator_recovery_availability.h"
#include "ui/platform/qt_save_file_dialog.h"
#include "ui/widgets/snack_bar_overlay.h"

#include <QDialog>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr std::chrono::seconds kNoteCommandMessageDuration{4};
const QString kFinishWordText = u"Önce yazmakta olduğunuz kelimeyi tamamlayın."_s;
const QString kFlushFailedText = u"Açık hücre taslağı kaydedilemedi. Not korunuyor."_s;

} // namespace

// Looks at the page's state only; whether another command already holds the slot is decided in
// _beginCommand. A half-composed word is the one refusal explained to the user, the others are
// silent.
bool NoteDocumentPage::_commandMayStart(bool checkComposition)
{
    if (!_session || _busy || _session->isRetired() || _frozen || !_parameters.bindingReady)
        return false;
    if (checkComposition && _session->isComposing()) {
        SnackBarOverlay::of(this).replaceMessage(kFinishWordText, kNoteCommandMessageDuration);
        return false;
    }
    return true;
}

// A null token means either the page's state or the occupied slot refused, and the caller must
// then open nothing.
NoteDocumentPage::CommandToken NoteDocumentPage::_startDialogCommand(bool invalidateOnConflict)
{
    if (!_commandMayStart(true))
        return nullptr;
    CommandToken token = _beginCommand(invalidateOnConflict);
    // The dialog takes the keyboard; the columns keep no half-typed focus under it.
    if (token)
        if (QWidget *focused = focusWidget())
            focused->clearFocus();
    return token;
}

NoteDocumentPage::CommandToken NoteDocumentPage::_beginCommand(bool invalidateOnConflict)
{
    // An invalidated command still occupies the slot until its dialog reports back through
    // _finishCommand, so a second dialog cannot open over one that is just leaving.
    if (_command)
        return nullptr;
    _command = std::make_shared<CreatorRecoveryAvailability>(true);
    _commandEndsOnConflict = invalidateOnConflict;
    return _command;
}

// Ends the command that owns `token`. A null token or one that no longer fills the slot is
// ignored, so a late callback cannot close a newer command.
void NoteDocumentPage::_finishCommand(const CommandToken &token)
{
    if (!token || token != _command)
        return;
    // Copies of the token live on in the dialog and its callbacks. Clearing the slot alone would
    // leave those reading it as available, so it is switched off first.
    token->set(false);
    _command.reset();
    _commandDialog = nullptr;
    _refresh();
    // The dialog took the keyboard from the columns; the next letter goes back into the note.
    handKeyboardToActiveEditor();
}

void NoteDocumentPage::_invalidateCommand()
{
    // Makes repeated calls harmless: the token is switched off and the dialog's rejection queued
    // once per command.
    if (!_command || !_command->available())
        return;
    _command->set(false);
    // The dialog of a command that no longer holds leaves, without a result.
    if (QPointer<QWidget> dialog = _commandDialog)
        QTimer::singleShot(0, dialog, [dialog] {
            if (auto *shown = qobject_cast<QDialog *>(dialog.data()))
                shown->reject();
        });
}

// The entries point at controllers that belong to the session, so callers keep a SessionPtr for as
// long as they use the list.
QList<CreatorOverviewColumn> NoteDocumentPage::_overviewColumns(const SessionPtr &session)
{
    QList<CreatorOverviewColumn> columns;
    for (int index = 0; index < int(session->columns().size()); ++index)
        columns << CreatorOverviewColumn{index, &session->columnAt(index).controller()};
    return columns;
}

SaveFileDialog &NoteDocumentPage::_exportSaveDialog()
{
    // A save dialog given in the options wins; otherwise the page makes its own on the first
    // export and keeps it for later ones.
    if (_options.saveDialog)
        return *_options.saveDialog;
    if (!_ownSaveDialog)
        _ownSaveDialog = std::make_unique<QtSaveFileDialog>(this);
    return *_ownSaveDialog;
}

void NoteDocumentPage::showExport()
{
    const CommandToken token = _startDialogCommand(false);
    if (!token)
        return;
    const SessionPtr session = _session;
    QList<CreatorDocumentExportColumn> columns;
    // The blocks are read out here, as the dialog opens, not when the user picks a format.
    for (const CreatorOverviewColumn &column : _overviewColumns(session))
        columns << CreatorDocumentExportColumn(column.index, column.controller->exportBlocks());
    const std::weak_ptr<int> alive = _alive;
    const auto available = [this, alive, session, token] {
        // The expiry test has to come first: once the page is gone, reading _parameters or
        // _session through `this` would touch freed memory.
        return !alive.expired() && _parameters.bindingReady && _session == session && !session->isRetired()
               && token->available();
    };
    auto [saveText, savePdf] = creatorDocumentExportActions(_exportSaveDialog(), _workerPool(), this, available);
    _commandDialog = showCreatorDocumentExportDialog(
        this,
        {.columns = std::move(columns),
         .documentTitle = session->storedDocument().summary.title(),
         .saveText = std::move(saveText),
         .savePdf = std::move(savePdf)},
        [this, alive, token, available](bool written) {
            if (alive.expired())
                return;
            // Asked before _finishCommand, which switches the token off and would make available()
            // false.
            if (written && available())
                SnackBarOverlay::of(this).replaceMessage(u"Belge dosyaya kaydedildi."_s, kNoteCommandMessageDuration);
            _finishCommand(token);
        });
}

void NoteDocumentPage::showReplace()
{
    // Repeats part of the common start check because hasConflict() below needs a session, and the
    // conflict notice would be out of place on a busy or retired one.
    if (!_session || _busy || _session->isRetired())
        return;
    if (_session->hasConflict()) {
        SnackBarOverlay::of(this).replaceMessage(u"Önce nottaki kayıt çakışmasını çözün. Yazdıklarınız korunuyor."_s,
                                                 kNoteCommandMessageDuration);
        return;
    }
    const CommandToken token = _startDialogCommand(true);
    if (!token)
        return;
    const SessionPtr session = _session;
    const QList<CreatorOverviewColumn> columns = _overviewColumns(session);
    const std::weak_ptr<int> alive = _alive;
    // Stricter than the export's check: a conflict that comes up while the dialog is open also
    // stops the replacement.
    const auto holds = [this, alive, session, token] {
        return !alive.expired() && token->available() && _parameters.bindingReady && _session == session
               && !session->isRetired() && !session->hasConflict();
    };
    _commandDialog = showCreatorDocumentReplaceDialog(
        this,
        {.columns = columns,
         .available = token,
         .apply =
             [this, holds, session, columns](const CreatorDocumentReplacePlan &plan) {
                 // The dialog stays open while the note can change, so the plan is tested again at
                 // the moment of applying. A plan that is out of date or changes nothing is turned
                 // down before any text is edited.
                 if (!holds() || _busy || session->isComposing()
                     || columns.size() != qsizetype(session->columns().size()) || !plan.isCurrent()
                     || plan.changedMatches() <= 0)
                     return false;
                 // Every column is checked before the first edit, so a swapped controller or a
                 // word being composed in the last column leaves the earlier ones untouched too.
                 for (const CreatorOverviewColumn &column : columns) {
                     EditorDocumentController &now = session->columnAt(column.index).controller();
                     if (&now != column.controller || now.compositionIsActive())
                         return false;
                 }
                 // Counts as success only when each planned match was changed: with 5 planned and
                 // 4 applied, the dialog gets false.
                 return plan.apply() == plan.changedMatches();
             },
         .note = u"Geri al, her sütunda ayrı çalışır. Notun tüm sütunları birlikte kaydedilir; kayıt durumunu "
                 "sütunların altında izleyebilirsiniz."_s},
        [this, alive, token, holds](std::optional<int> changed) {
            if (alive.expired())
                return;
            // A dialog closed without a replacement gives no count, which reads as 0 and shows no
            // message.
            if (holds() && changed.value_or(0) > 0)
                SnackBarOverlay::of(this).replaceMessage(
                    QString::number(*changed) + u" eşleşme değiştirildi. Geri al her sütunda ayrı çalışır."_s,
                    kNoteCommandMessageDuration);
            _finishCommand(token);
        });
}

void NoteDocumentPage::showOverview()
{
    const CommandToken token = _startDialogCommand(false);
    if (!token)
        return;
    const SessionPtr session = _session;
    const std::weak_ptr<int> alive = _alive;
    _commandDialog = showCreatorDocumentOverviewDialog(
        this, _overviewColumns(session), token,
        [this, alive, token, session](std::optional<CreatorOverviewTarget> target) {
            if (alive.expired())
                return;
            if (target && token->available() && _parameters.bindingReady && _session == session)
                _revealOverviewTarget(session, token, *target);
            _finishCommand(token);
        });
}

void NoteDocumentPage::_revealOverviewTarget(const SessionPtr &session, const CommandToken &token,
                                             const CreatorOverviewTarget &target)
{
    const int index = target.columnIndex;
    // The range test guards columnAt. With two columns left, a target in column 2 stops there; a
    // target in column 1 passes only if that column still has the controller the dialog searched.
    if (index < 0 || index >= int(session->columns().size())
        || &session->columnAt(index).controller() != target.controller)
        return;
    _activeColumn = index;
    ++_revealGeneration;
    _refresh();
    // The column's editor exists once the columns view has laid it out.
    const std::weak_ptr<int> alive = _alive;
    QTimer::singleShot(0, this, [this, alive, session, token, target, index] {
        if (alive.expired() || !token->available() || _session != session || _activeColumn != index)
            return;
        CreatorNativeDocumentEditor *editor = paneEditor(index);
        if (editor && &session->columnAt(index).controller() == target.controller
            && editor->revealOverviewTarget(target))
            _scheduleViewPositionWrite(session);
        else
            SnackBarOverlay::of(this).replaceMessage(u"Sonuç değişti. Belgede bul’u yeniden açın."_s,
                                                     kNoteCommandMessageDuration);
    });
}

void NoteDocumentPage::showLinks()
{
    // Passes false, so a word still being composed does not keep this dialog from opening.
    if (!_commandMayStart(false) || _reopenRequired)
        return;
    const CommandToken token = _beginCommand(false);
    if (!token)
        return;
    const SessionPtr session = _session;
    const NoteDocumentPageParameters captured = _parameters;
    const int generation = _loadGeneration;
    const NoteSummary summary = session->storedDocument().summary;
    const std::weak_ptr<int> alive = _alive;
    // Compares store, binding, note and load generation with those at opening, so changes picked
    // for one note are never written once the page shows another.
    const auto currentOwner = [this, alive, token, session, captured, generation] {
        return !alive.expired() && token->available() && _parameters.bindingReady && generation == _loadGeneration
               && _session == session && _parameters.store == captured.store
               && _parameters.binding == captured.binding && _parameters.noteId == captured.noteId;
    };
    _linksOpen = true;
    // Shared between the dialog's openTarget and the result callback below. It stays empty when
    // the user picked no record to open.
    const auto chosen = std::make_shared<std::optional<NoteLinkOption>>();
    _commandDialog = showNoteLinksDialog(
        this,
        {.store = captured.store,
         .binding = captured.binding,
         .note = summary,
         .available = token,
         .creatorOffered = captured.creatorEnabled,
         .openTarget = [chosen](const NoteLinkOption &option) { *chosen = option; },
         .delay = _options.delay},
        [this, alive, token, session, captured, summary, chosen, currentOwner](std::optional<NoteLinkChanges> changes) {
            if (alive.expired())
                return;
            bool flushed = false;
            try {
                // Link changes are stored before the editors are flushed. If the store throws, the
                // flush is skipped and `flushed` stays false, so no record opens.
                if (currentOwner() && changes && !changes->isEmpty()) {
                    captured.store->applyLinkChanges(captured.binding, *changes, summary);
                    // Ownership is asked again after the write: the links are stored either way,
                    // but the host is told only while this page still shows the same note.
                    if (currentOwner() && _parameters.onDataChanged)
                        _parameters.onDataChanged();
                }
                // The record opens only once what the user typed is saved.
                if (*chosen && currentOwner()) {
                    flushed = _flushMountedEditors(session);
                    if (!flushed)
                        SnackBarOverlay::of(this).replaceMessage(kFlushFailedText, kNoteCommandMessageDuration);
                }
            } catch (const std::exception &) {
                flushed = false;
                if (currentOwner())
                    SnackBarOverlay::of(this).replaceMessage(u"Not bağlantıları kaydedilemedi. Yeniden deneyin."_s,
                                                             kNoteCommandMessageDuration);
            }
            // Decided before _finishCommand, because currentOwner() is false once the token is
            // off. The host is called last, when the slot is free and the page has refreshed.
            const bool open = flushed && currentOwner();
            _linksOpen = false;
            _finishCommand(token);
            if (open && _parameters.onOpenLinkTarget)
                _parameters.onOpenLinkTarget(**chosen);
        });
}

void NoteDocumentPage::setColumnCount(int count)
{
    const SessionPtr session = _session;
    if (!session || _busy || _frozen || session->isRetired() || !_parameters.bindingReady
        || count == int(session->columns().size()))
        return;
    // Read while the old columns are still mounted, since the later refresh works with the new
    // set.
    _captureMountedViewPositions(session);
    _invalidateCommand();
    _busy = true;
    _refresh();
    bool changed = false;
    std::optional<QString> message;
    try {
        // The column count changes only after the open editors were saved; a failed flush leaves
        // `changed` false and the columns as they were.
        if (_flushMountedEditors(session)) {
            const std::weak_ptr<int> alive = _alive;
            changed = session->setColumnCount(count, [this, alive](NoteDocumentSession::RemovedColumnsDisposer dispose) {
                // The removed columns' editors leave with the views that show them.
                QTimer::singleShot(0, this, [dispose = std::move(dispose)] { dispose(); });
            });
        }
    } catch (const std::exception &) {
        changed = false;
    }
    if (!changed)
        message = session->errorMessage();
    if (_session != session)
        return;
    const int columns = int(session->columns().size());
    // Going from 4 columns to 2 with column 3 active gives clamp(3, 0, 1), so column 1 becomes
    // active. The inner max keeps the upper bound from falling below 0, which std::clamp does not
    // allow.
    _activeColumn = std::clamp(_activeColumn, 0, std::max(columns - 1, 0));
    const QStringList live = _liveColumnIds(session);
    // Positions are keyed by column id and editors by index, so they are pruned differently: by
    // the ids still live, and by dropping indexes from `columns` upwards.
    std::erase_if(_viewPositions, [&](const auto &entry) { return !live.contains(entry.first); });
    std::erase_if(_paneKeys, [&](const auto &entry) { return entry.first >= columns; });
    _busy = false;
    _refresh();
    if (changed)
        _scheduleViewPositionWrite(session);
    else
        SnackBarOverlay::of(this).replaceMessage(
            message.value_or(u"Sütun sayısı değiştirilemedi. Metniniz korunuyor."_s), kNoteCommandMessageDuration);
}

} // namespace orvel
