/*
 * Runs the note's history command from opening the picker, through a read-only preview, to
 * restoring the chosen draft or revision. _history marks the page busy, flushes the editors,
 * pauses the session and flushes its draft journal before the picker appears. Picker and dialog
 * answer through callbacks, so each callback first checks that the page is alive and that the same
 * session and binding still own the command. Once the session is paused, the paths that find the
 * page alive end in _finishHistory, which either resumes the session or loads the restored note.
 */
#include "features/notes/note_document_page.h"

#include "core/errors/errors.h"
#include "domain/repositories/notes_store_port.h"
#include "features/shared/widgets/alert_dialog.h"
#include "ui/dialogs/orvel_dialog.h"
#include "ui/widgets/snack_bar_overlay.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {

namespace {
const QString kHistoryFailedText = u"Sürüm işlemi tamamlanamadı veya not değişti. Açık metin korunuyor."_s;
}

void NoteDocumentPage::_history()
{
    const SessionPtr session = _session;
    if (!session || _busy || session->isRetired())
        return;
    // A copy of the parameters as they are now; the picker answers later, when _parameters may
    // already name another store, binding or note.
    const NoteDocumentPageParameters captured = _parameters;
    const std::weak_ptr<int> alive = _alive;
    const std::weak_ptr<NoteDocumentSession> held = session;
    // The command holds the note while the page, its binding and this session are still the ones it began with.
    const std::function<bool()> currentOwner = [this, alive, held, captured] {
        // The order of the tests matters: alive is checked before _session and _parameters are
        // read, because those reads go through this, which dangles once the page is destroyed. A
        // conflict that appears while the picker or preview is open also ends ownership.
        const SessionPtr now = held.lock();
        return !alive.expired() && now && now == _session && !now->hasConflict() && _parameters.bindingReady &&
               _parameters.store == captured.store && _parameters.binding == captured.binding &&
               _parameters.noteId == captured.noteId;
    };
    // Set before the flush and cleared on each way out; while it is set, a second click returns at
    // the top of _history and _refresh keeps the toolbar commands disabled.
    _busy = true;
    _refresh();
    // Cell text still being typed has to reach the session before it is paused. This failure
    // clears _busy by hand instead of calling _finishHistory, since the session has not been
    // paused yet and there is nothing to resume.
    if (!_flushMountedEditors(session)) {
        SnackBarOverlay::of(this).replaceMessage(u"Açık hücre taslağı kaydedilemedi. Not korunuyor."_s,
                                                 std::chrono::seconds(4));
        _busy = false;
        _refresh();
        return;
    }
    // A journal flush that returns false is turned into an exception, so it shares one exit with a
    // pause or flush that throws: the error text is shown and the session resumes.
    try {
        session->pauseForHistory();
        if (!session->draftJournal().flush())
            throw StateError(kHistoryFailedText);
    } catch (const std::exception &) {
        _error = kHistoryFailedText;
        _finishHistory(session, false);
        return;
    }
    showNotesHistoryPicker(this, captured.store, captured.binding, captured.noteId, currentOwner,
                           [this, alive, session, currentOwner](std::optional<NotesHistoryChoice> choice) {
                               if (alive.expired())
                                   return;
                               // An empty choice means the picker was closed without a pick. It
                               // ends the same way as lost ownership: nothing is restored and the
                               // session is resumed.
                               if (!currentOwner() || !choice) {
                                   _finishHistory(session, false);
                                   return;
                               }
                               _previewHistory(session, *choice, currentOwner);
                           });
}

// Reads the chosen entry and shows its title and plain text. Those two strings go no further than
// the dialog; the restore step reads the entry again by its id.
void NoteDocumentPage::_previewHistory(const SessionPtr &session, const NotesHistoryChoice &choice,
                                       const std::function<bool()> &currentOwner)
{
    const NoteDocumentPageParameters captured = _parameters;
    NotesStorePort &store = *captured.store;
    QString title;
    QString text;
    try {
        if (const auto *draft = std::get_if<NoteDraftSummary>(&choice)) {
            // A choice that belongs to another note ends the command before the store is asked for
            // its content.
            if (draft->documentId != captured.noteId)
                return _finishHistory(session, false);
            const NoteDraftPreview preview = store.readDraft(captured.binding, captured.noteId, draft->id);
            title = preview.summary.title;
            text = preview.content.plainText();
        } else {
            const auto &revision = std::get<NoteRevisionSummary>(choice);
            if (revision.documentId != captured.noteId)
                return _finishHistory(session, false);
            const NoteRevisionPreview preview = store.readRevision(captured.binding, captured.noteId, revision.id);
            title = preview.title;
            text = preview.content.plainText();
        }
    } catch (const std::exception &) {
        _error = kHistoryFailedText;
        return _finishHistory(session, false);
    }
    showOrvelDialog<bool>(
        this,
        [title, text](QWidget *root, DialogPop<bool> pop) -> QDialog * {
            auto *dialog = new AlertDialog(root, title, u"Vazgeç"_s, u"Bu sürümü geri getir"_s);
            dialog->setObjectName(u"note-history-preview"_s);
            dialog->setFixedWidth(668);
            auto *hint = new QLabel(u"Salt okunur metin önizlemesi. Geri getirme biçimleri, tabloları ve sütunları "
                                    "da korur. Mevcut kaydınız ayrıca geçmişte tutulur."_s);
            hint->setWordWrap(true);
            auto *body = new QPlainTextEdit(text.isEmpty() ? u"(Boş belge)"_s : text);
            body->setObjectName(u"note-history-preview-text"_s);
            body->setReadOnly(true);
            body->setFixedHeight(360);
            dialog->content()->addWidget(hint);
            dialog->content()->addSpacing(12);
            dialog->content()->addWidget(body);
            QObject::connect(dialog->cancelButton(), &QPushButton::clicked, dialog, [pop] { pop(false); });
            QObject::connect(dialog->confirmButton(), &QPushButton::clicked, dialog, [pop] { pop(true); });
            // The dialog closes long after this method has returned, so the callback owns copies
            // of everything it needs; the copied parameters also keep the store alive through
            // their shared pointer.
            return dialog;
        },
        [this, alive = std::weak_ptr<int>(_alive), session, choice, currentOwner,
         captured](std::optional<bool> restore) {
            if (alive.expired())
                return;
            // Closing the dialog without pressing a button gives an empty optional, which value_or
            // turns into false, the same as cancel.
            if (!currentOwner() || !restore.value_or(false)) {
                _finishHistory(session, false);
                return;
            }
            bool restored = false;
            try {
                // The session is retired before the store is changed, so the restore starts with
                // the old session already closed to editing. A refusal to retire throws, and
                // restored stays false.
                if (!session->retireForRecovery())
                    throw StateError(kHistoryFailedText);
                NotesStorePort &store = *captured.store;
                // The summary is fetched now instead of being taken from the session, so the
                // restore call is given the note as the store holds it at this moment.
                const NoteSummary current = store.open(captured.binding, captured.noteId).summary;
                if (const auto *draft = std::get_if<NoteDraftSummary>(&choice))
                    store.restoreDraft(captured.binding, current,
                                       store.readDraft(captured.binding, captured.noteId, draft->id));
                else
                    store.restoreRevision(captured.binding, current,
                                          store.readRevision(captured.binding, captured.noteId,
                                                             std::get<NoteRevisionSummary>(choice).id));
                restored = true;
            } catch (const std::exception &) {
                _error = kHistoryFailedText;
            }
            _finishHistory(session, restored);
        });
}

// Common end of the command. Without a restore it resumes the session, but just when the page
// still shows that session; one that was replaced meanwhile is left alone.
void NoteDocumentPage::_finishHistory(const SessionPtr &session, bool restored)
{
    if (!restored && _session == session)
        session->resumeAfterCancelledRecovery();
    _busy = false;
    if (restored) {
        // Raised before _load so that, if the flag is still up when _refresh runs, the page offers
        // the reopen button and keeps the editing commands disabled.
        _reopenRequired = true;
        _load();
    }
    _refresh();
}

} // namespace orvel
