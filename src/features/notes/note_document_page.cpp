/*
 * Shows one note as a page and keeps its editing session in step with the store, the page's
 * parameters and the window's editor transitions. A load starts in _requestLoad when the binding
 * is ready and the coordinator, if there is one, has admitted the page; _readNote reads,
 * _finishLoad drops stale answers and _installSession swaps the session in. Switching column,
 * closing, popping and leaving the foreground flush the mounted editors first and the session
 * after them. _loadGeneration and the identity of _session tell late work whether it still
 * applies, and _alive guards callbacks that may outlive the page.
 */
#include "features/notes/note_document_page.h"

#include "core/errors/errors.h"
#include "core/platform/platform_editor_clipboard.h"
#include "core/platform/save_file_dialog.h"
#include "core/utils/worker_pool.h"
#include "domain/repositories/notes_store_port.h"
#include "features/notes/note_document_transition_pause.h"
#include "features/shared/document/creator_native_editor_transition_pause.h"
#include "features/shared/document/column_editor_flush.h"
#include "features/shared/document/creator_native_document_editor.h"
#include "features/notes/note_workspace_position.h"
#include "features/shared/widgets/alert_dialog.h"
#include "features/shared/document/columns/creator_resizable_columns.h"
#include "services/editor_transition/editor_transition_coordinator.h"
#include "services/editor_transition/editor_transition_membership.h"
#include "features/shared/document/pending_editor_save_registration.h"
#include "features/shared/widget_transition_participant.h"
#include "services/recovery/pending_editor_saves.h"
#include "ui/platform/qt_app_lifecycle_source.h"
#include "ui/platform/desktop_url_launcher.h"
#include "ui/platform/qt_editor_clipboard.h"
#include "ui/transition/editor_transition_scope.h"
#include "ui/workspace/workspace_page_stack.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const QString kLoadFailedText = u"Not açılamadı. Hesap ve kayıt durumunu kontrol edip yeniden deneyin."_s;
const QString kCheckFailedText = u"Notun güncel sürümü okunamadı. Açık metin korunuyor."_s;
const QString kReloadFailedText = u"Taslak korunamadı; güncel not yüklenmedi. Yeniden deneyin."_s;
// _changed compares _error with this exact text to tell when the notice may go, so other errors
// must not reuse it.
const QString kKeptAsDraftText = u"Not kaydedilemedi; yazdıklarınız kurtarma taslağı olarak saklandı. Notu yeniden "
                                 "açınca \"Kurtarma taslakları var · İncele\" ile bulabilirsiniz."_s;
// Well inside the five seconds a tab or the window waits for its editors.
constexpr std::chrono::milliseconds kRefusalNoticeTime{2000};
const QString kSaveRefusedText = u"Not kaydedilmedi: başka bir yerde değişti. Yazdıklarınız taslakta korunuyor; "
                                 "güncel notu yükleyin veya sürümleri inceleyin."_s;

// Disposes a session once the views queued for deletion before it are gone: deferred
// deletions run in the order they were asked for.
class SessionDisposal final : public QObject {
public:
    // Takes a share of the session, which keeps it whole while it waits in the deletion queue.
    explicit SessionDisposal(std::shared_ptr<NoteDocumentSession> session) : _session(std::move(session)) {}
    ~SessionDisposal() override
    {
        // The session may have been disposed by someone else while this object was queued.
        if (!_session->isDisposed())
            _session->dispose();
    }

private:
    std::shared_ptr<NoteDocumentSession> _session;
};

} // namespace

// Builds the frame but starts no load: the coordinator is found in dependenciesChanged, and that
// is where loading is first asked for.
NoteDocumentPage::NoteDocumentPage(NoteDocumentPageParameters parameters, NoteDocumentPageOptions options,
                                   QWidget *parent)
    : DocumentStackPage(parent), _parameters(std::move(parameters)), _options(std::move(options))
{
    _participant = std::make_shared<WidgetTransitionParticipant<NoteDocumentPage>>(this);
    const std::weak_ptr<int> alive = _alive;
    // A page that is already gone answers yes, so a close that still holds this callback is not
    // kept waiting or refused.
    _closeFlush = std::make_shared<const EditorFlush>([this, alive](std::function<void(bool)> done) {
        if (alive.expired())
            done(true);
        else
            _answerCloseFlush(done);
    });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { _lifecycleChanged(appLifecycleStateOf(state)); });
    _buildFrame();
    _refresh();
}

// Cuts the ways back into the page before anything is torn down: commands, guarded callbacks,
// loads, position writes, the coordinator and the close registration. Then the editors go, and the
// session last.
NoteDocumentPage::~NoteDocumentPage()
{
    _invalidateCommand();
    _alive.reset();
    ++_loadGeneration;
    _invalidateViewPositionWrites();
    _releaseCoordinator();
    PendingEditorSaves::instance().unregisterEditor(this);
    if (_session)
        _session->removeListener(_sessionListener);
    // The editors go while the sessions they show are still whole, those queued for deletion too.
    _columns = nullptr;
    // Direct children are enough, as each deletes its own. A recursive list would still hold
    // pointers to widgets already deleted with their parents.
    qDeleteAll(_sessionBody->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    // A session retained by a pause is left alone, because it is still needed after this page has
    // gone.
    if (_session && !_retainedByPause(_session) && !_session->isDisposed())
        _session->dispose();
}

// May run more than once. The membership is rebuilt just when the coordinator found from the
// page's place has changed, while the save registration and the load request are repeated on each
// call.
void NoteDocumentPage::dependenciesChanged()
{
    _dependenciesKnown = true;
    registerPendingEditorSave(this, _closeFlush);

    const std::shared_ptr<EditorTransitionCoordinator> coordinator = EditorTransitionScope::maybeOf(this);
    if (coordinator != _coordinator) {
        _releaseCoordinator();
        _coordinator = coordinator;
        if (_coordinator) {
            const std::weak_ptr<int> alive = _alive;
            _coordinatorListener = _coordinator->addListener([this, alive] {
                if (!alive.expired())
                    _onTransitionGateChanged();
            });
            // The callback needs the address of the membership, which does not exist until its
            // constructor has returned. The shared slot starts as null and is filled before
            // tryAdmit, so an admission granted there can name its membership.
            auto admitted = std::make_shared<const EditorTransitionMembership *>(nullptr);
            _membership = std::make_unique<EditorTransitionMembership>(
                _coordinator,
                [this, alive, admitted] {
                    if (!alive.expired())
                        _onTransitionAdmitted(*admitted);
                },
                _participant);
            *admitted = _membership.get();
            _membership->tryAdmit();
        }
    }
    _requestLoad();
}

void NoteDocumentPage::_releaseCoordinator()
{
    leaveEditorTransitions(_coordinator, _coordinatorListener, _membership);
}

// The gate for each load, asked before the read and again before its result is used. The
// coordinator is looked up afresh, because the page may have moved to another scope before
// dependenciesChanged has caught up. With a coordinator, being admitted is not enough: it must
// also be idle, so no session opens in the middle of a transition.
bool NoteDocumentPage::_canOpenCurrentBinding() const
{
    if (!_parameters.bindingReady || _frozen || _retired)
        return false;
    if (EditorTransitionScope::maybeOf(this) != _coordinator)
        return false;
    if (!_coordinator)
        return !_membership;
    return _membership && _membership->isAdmitted() && _coordinator->phase() == EditorTransitionPhase::idle;
}

// Ignored while a live session is open; a retired one counts as missing and may be replaced. One
// load runs at a time, and a request made during it is noted in _loadAgain, which _finishLoad
// picks up.
void NoteDocumentPage::_requestLoad()
{
    if (!_canOpenCurrentBinding() || (_session && !_session->isRetired()) || _loadRequested)
        return;
    if (_loadsInFlight == 0) {
        _loadRequested = true;
        _load();
    } else {
        _loadAgain = true;
    }
}

// Repeats the checks of _requestLoad because _reload calls it directly.
void NoteDocumentPage::_load()
{
    _loadRequested = false;
    if (!_canOpenCurrentBinding() || (_session && !_session->isRetired()))
        return;
    if (_loadsInFlight > 0) {
        _loadAgain = true;
        return;
    }
    ++_loadsInFlight;
    _invalidateViewPositionWrites();
    // Fixes what is being asked for, since the parameters may change while the read runs. The new
    // generation also makes an earlier load stale.
    const LoadTarget target{.store = _parameters.store, .binding = _parameters.binding, .noteId = _parameters.noteId,
                            .dataRevision = _parameters.dataRevision, .generation = ++_loadGeneration};
    // A retired session is replaced in place, as the reload and the history expect once this
    // returns; a page without one reads off the window's thread and shows its progress meanwhile.
    if (_session) {
        std::optional<LoadedNote> loaded;
        try {
            loaded = _readNote(target);
        } catch (...) {
            // Told below as the load's failure.
        }
        _finishLoad(target, std::move(loaded));
        return;
    }
    // A read that throws leaves the optional empty, and _finishLoad takes that as failure; so the
    // exception itself can be ignored in the callback.
    const auto loaded = std::make_shared<std::optional<LoadedNote>>();
    _workerPool().run([loaded, target] { *loaded = _readNote(target); },
                      [this, loaded, target](std::exception_ptr) { _finishLoad(target, std::move(*loaded)); }, this);
}

// Works from `target` alone and touches no member of the page, which lets _load run it on a worker
// as well as directly.
NoteDocumentPage::LoadedNote NoteDocumentPage::_readNote(const LoadTarget &target)
{
    NoteDocumentSessionReads reads = NoteDocumentSession::read(target.binding, target.noteId, *target.store);
    std::optional<Json> position;
    try {
        position = target.store->readViewPosition(target.binding, reads.document.summary);
    } catch (...) {
        // A position that cannot be read opens the first column; a binding that went bad fails
        // the load.
        target.store->validateBinding(target.binding);
    }
    return {std::move(reads), std::move(position)};
}

// Ends a load in one of three ways: the session is installed, the failure is shown, or a stale
// answer is dropped without a word. If note A is being read as generation 1 and the page is given
// note B, the generation becomes 2 and B's request sets _loadAgain; A's result no longer matches,
// and B is loaded from the queued call below.
void NoteDocumentPage::_finishLoad(const LoadTarget &target, std::optional<LoadedNote> loaded)
{
    const auto sameTarget = [&] {
        return target.generation == _loadGeneration && _canOpenCurrentBinding() && _parameters.store == target.store
               && _parameters.binding == target.binding && _parameters.noteId == target.noteId;
    };
    bool failed = !loaded;
    if (loaded && sameTarget()) {
        try {
            const auto next = std::make_shared<NoteDocumentSession>(target.binding, std::move(loaded->reads),
                                                                    *target.store, _options.session);
            _installSession(next, loaded->position);
            // The data moved on while the read ran, for example from revision 7 to 8. The session
            // may hold the older text, so the store is asked once more.
            if (_parameters.dataRevision != target.dataRevision)
                _checkCurrent(next);
        } catch (...) {
            failed = true;
        }
    }
    if (failed && target.generation == _loadGeneration && _canOpenCurrentBinding()) {
        _error = kLoadFailedText;
        // The old session was retired for a replacement that did not come, so the page has to
        // offer reopening.
        if (_session && _session->isRetired())
            _reopenRequired = true;
        _refresh();
    }
    // Lowered after the install, so a load asked for during it is queued and not nested inside
    // this one.
    --_loadsInFlight;
    if (_loadAgain) {
        _loadAgain = false;
        // Runs in a later turn of the event loop and asks again whether a session exists, since
        // one may have been installed by then.
        QTimer::singleShot(0, this, [this] {
            if (!_session)
                _requestLoad();
        });
    }
}

// Created at the first read that needs it; replacing a retired session reads directly and does
// not.
WorkerPool &NoteDocumentPage::_workerPool()
{
    if (!_workers)
        _workers = std::make_unique<WorkerPool>();
    return *_workers;
}

// Swaps the session, with whatever depends on the old one reset first: position writes, the
// running command, pane keys and the listener. The refresh comes before the old session is
// disposed, so its views are replaced while it is still whole.
void NoteDocumentPage::_installSession(SessionPtr next, const std::optional<Json> &storedPosition)
{
    QStringList columnIds;
    for (const TextDocumentColumn &column : next->columns())
        columnIds << column.id();
    const NoteWorkspacePosition position = NoteWorkspacePosition::read(storedPosition, columnIds);
    _invalidateViewPositionWrites();
    _invalidateCommand();
    _paneKeys.clear();
    ++_revealGeneration;
    const SessionPtr old = _session;
    if (old)
        old->removeListener(_sessionListener);
    _session = std::move(next);
    _listenTo(_session);
    ++_sessionEpoch;
    _error.reset();
    _reopenRequired = false;
    _viewPositions = position.columnPositions();
    // indexOf gives -1 for a column the note no longer has, and max turns that into 0, the first
    // column. With columns a, b, c and a stored c, the result is 2.
    _activeColumn = position.activeColumnId() ? std::max<int>(0, int(columnIds.indexOf(*position.activeColumnId())))
                                              : 0;
    _refresh();
    if (old && old != _session && !_retainedByPause(old))
        _disposeAfterFrame(old);
}

// _sessionListener holds the id for one session at a time, so the old listener has to be removed
// before a new session is listened to.
void NoteDocumentPage::_listenTo(const SessionPtr &session)
{
    const std::weak_ptr<int> alive = _alive;
    _sessionListener = session->addListener([this, alive] {
        if (!alive.expired())
            _changed();
    });
}

void NoteDocumentPage::_disposeAfterFrame(SessionPtr session)
{
    (new SessionDisposal(std::move(session)))->deleteLater();
}

// Reads the stored note and lets the open session take it in through receive; the page does not
// replace the session here. A failed read leaves the open text in place and shows a message.
void NoteDocumentPage::_checkCurrent(const SessionPtr &session)
{
    if (!_parameters.bindingReady || _frozen || _retired)
        return;
    const int generation = _loadGeneration;
    // Asked after the store call, because the page may have been frozen, retired or given another
    // session or load by then.
    const auto stillCurrent = [&] {
        return !_frozen && !_retired && generation == _loadGeneration && _session == session;
    };
    try {
        const NoteDocument stored = _parameters.store->open(_parameters.binding, _parameters.noteId);
        if (stillCurrent())
            session->receive(stored);
    } catch (...) {
        if (stillCurrent()) {
            _error = kCheckFailedText;
            _refresh();
        }
    }
}

// Asks first, then secures the open text, retires the session and loads the stored note in its
// place. The order matters: the session is not retired unless its text was saved or kept as a
// draft.
void NoteDocumentPage::_reload()
{
    if (!_session || _busy || _frozen)
        return;
    auto *dialog = new AlertDialog(window(), u"Güncel notu yükle?"_s, u"Vazgeç"_s, u"Güncel notu yükle"_s);
    dialog->setObjectName(u"note-document-reload-dialog"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *text = new QLabel(u"Açık metin önce kurtarma taslağı olarak korunacak. Ardından güncel kayıt açılacak. "
                            "Eski taslağa Sürüm geçmişi üzerinden erişebilirsiniz."_s);
    text->setWordWrap(true);
    dialog->content()->addWidget(text);
    dialog->cancelButton()->setObjectName(u"note-document-reload-cancel"_s);
    dialog->confirmButton()->setObjectName(u"note-document-reload-confirm"_s);
    connect(dialog->cancelButton(), &QPushButton::clicked, dialog, &QDialog::reject);
    connect(dialog->confirmButton(), &QPushButton::clicked, dialog, &QDialog::accept);
    const std::weak_ptr<int> alive = _alive;
    // Held weakly, so an open dialog does not keep the session alive. An answer that comes after
    // the page has moved to another session is ignored.
    const std::weak_ptr<NoteDocumentSession> asked = _session;
    connect(dialog, &QDialog::finished, this, [this, alive, asked](int result) {
        const SessionPtr session = asked.lock();
        if (alive.expired() || result != QDialog::Accepted || !session || session != _session)
            return;
        // Keeps closing, column switches and a second reload out until the outcome is known.
        _busy = true;
        _refresh();
        bool kept = false;
        try {
            kept = _secureMountedEditors(session) && session->retireForRecovery();
        } catch (...) {
            kept = false;
        }
        if (kept) {
            // With a retired session _load reads and installs before it returns. If _session is
            // still the old one afterwards, the load did not succeed and that session is put back
            // to work.
            _load();
            if (_session == session)
                session->resumeAfterCancelledRecovery();
        } else {
            session->resumeAfterCancelledRecovery();
            _error = kReloadFailedText;
        }
        _busy = false;
        _refresh();
    });
    dialog->open();
}

void NoteDocumentPage::_changed()
{
    // The notice of a refused close goes once a change lets the note save again.
    if (_error == kKeptAsDraftText && _session && !_session->saveRefusal())
        _error.reset();
    // A session speaks from inside its own work: the page answers once, after it.
    if (_command && _session && (_session->isRetired() || (_commandEndsOnConflict && _session->hasConflict())))
        _invalidateCommand();
    // However many changes arrive in one turn, one refresh is queued. The error and command checks
    // above are not delayed, so a command cannot act on a session that has just retired.
    if (_rebuildScheduled)
        return;
    _rebuildScheduled = true;
    const std::weak_ptr<int> alive = _alive;
    QTimer::singleShot(0, this, [this, alive] {
        if (alive.expired())
            return;
        _rebuildScheduled = false;
        _refresh();
    });
}

// The text of the column being left must be flushed before another is shown; if that fails or
// throws, _activeColumn stays as it was.
void NoteDocumentPage::_activeColumnChanged(const SessionPtr &session, int index)
{
    if (!_canPersistPosition(session) || _busy || _switchingColumn)
        return;
    if (index < 0 || index >= int(session->columns().size()) || index == _activeColumn)
        return;
    // Taken before the flush and the refresh, while the editors still stand where the user left
    // them.
    _captureMountedViewPositions(session);
    _switchingColumn = true;
    bool flushed = false;
    try {
        flushed = _flushMountedEditors(session);
    } catch (...) {
        flushed = false;
    }
    // The flush may have changed the session or its columns, so the index checked above is checked
    // again.
    if (flushed && _canPersistPosition(session) && index < int(session->columns().size())) {
        _activeColumn = index;
        _refresh();
        _scheduleViewPositionWrite(session);
    }
    _switchingColumn = false;
}

// Runs `step` over the mounted editors. A step can rebuild the page, so the second callback
// confirms that the session may still be written and that the column still holds the same editor.
bool NoteDocumentPage::_forEachMountedEditor(const SessionPtr &session,
                                             const std::function<bool(CreatorNativeDocumentEditor &)> &step)
{
    if (!_canPersistPosition(session))
        return false;
    return forEachColumnEditor(_paneKeys, step, [&](int column, const CreatorNativeDocumentEditor *editor) {
        const auto now = _paneKeys.find(column);
        return _canPersistPosition(session) && now != _paneKeys.end() && now->second == editor;
    });
}

// The session is flushed when the pass over the editors has succeeded; otherwise it could save
// without text that an editor still holds.
bool NoteDocumentPage::_flushMountedEditors(const SessionPtr &session)
{
    return _forEachMountedEditor(session, flushColumnEditor) && session->flush(true);
}

// For a session that cannot save because of a conflict or a refusal. The result of an editor's
// flush is not asked for, as failure is expected here; what counts is that no editor is left busy.
bool NoteDocumentPage::_keptInDraftWhileSavingIsRefused(const SessionPtr &session)
{
    if (!_canPersistPosition(session) || !(session->hasConflict() || session->saveRefusal()))
        return false;
    // The refused save still commits an open table cell and stages the draft.
    const auto commit = [](CreatorNativeDocumentEditor &editor) {
        editor.flush();
        return !editor.isTransitionBusy();
    };
    return _forEachMountedEditor(session, commit) && session->keepInDraftWhileSavingIsRefused();
}

// Tries a real save first and falls back to the draft. True therefore means the text is kept, not
// that the note was saved.
bool NoteDocumentPage::_secureMountedEditors(const SessionPtr &session)
{
    return _flushMountedEditors(session) || _keptInDraftWhileSavingIsRefused(session);
}

// True means the page may go: the text was saved or kept as a draft, or there was no session to
// keep. While the page is busy or frozen the answer is no. The view position is written last,
// after the text.
bool NoteDocumentPage::flushForClose()
{
    if (_busy || _frozen)
        return false;
    if (!_session)
        return true;
    const SessionPtr session = _session;
    if (!_secureMountedEditors(session))
        return false;
    if (_canPersistPosition(session))
        _writeViewPosition(session);
    return true;
}

void NoteDocumentPage::_answerCloseFlush(const std::function<void(bool)> &done)
{
    // Read before the flush, which may itself bring about the refusal; that tells a notice already
    // on screen from one that has just appeared.
    const bool refusalShown = _session && _session->saveRefusal();
    const Instant asked = _options.clock();
    if (!flushForClose()) {
        done(false);
        return;
    }
    if (!_session || !_session->saveRefusal()) {
        done(true);
        return;
    }
    _error = kKeptAsDraftText;
    _refresh();
    // The store refused the text in this very flush, so the lines naming the reason and the
    // draft have only just appeared: they stay readable until a moment after the close asked.
    // A slow flush has used that moment up, so the tab or window never waits longer for it.
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::microseconds(_options.clock().microsecondsSinceEpoch() - asked.microsecondsSinceEpoch()));
    // A flush that took 500 ms leaves 1500 ms of reading time before the yes; one that took 2300
    // ms, or a refusal that was already shown, answers at once.
    if (refusalShown || spent >= kRefusalNoticeTime)
        done(true);
    else
        _options.delay(kRefusalNoticeTime - spent, [done] { done(true); });
}

// Uses the same flush as closing and looks at the conflict afterwards, since the flush also
// answers yes when the text went into a draft.
void NoteDocumentPage::_saveNow()
{
    flushForClose();
    if (_session && _session->hasConflict()) {
        _error = kSaveRefusedText;
        _refresh();
    }
}

// Leaving takes two calls when a session is open. The first flushes, answers no, sets _allowPop
// and queues maybePop; a later call then finds _allowPop set and answers yes. Without a session
// the first call is enough.
bool NoteDocumentPage::requestPop()
{
    if (_retired || !_parameters.bindingReady)
        return false;
    if (!_busy && !_frozen && (!_session || _allowPop))
        return true;
    // _closing stops a second request from flushing again while the first is still under way.
    if (_closing || _busy || _frozen)
        return false;
    _closing = true;
    const SessionPtr session = _session;
    const int generation = _loadGeneration;
    bool flushed = false;
    try {
        flushed = flushForClose();
    } catch (...) {
        flushed = false;
    }
    // The flush may have led to another session or load; permission earned for the old one must
    // not pass to it, and the queued call checks the same again.
    if (flushed && generation == _loadGeneration && session == _session) {
        _allowPop = true;
        const std::weak_ptr<int> alive = _alive;
        QTimer::singleShot(0, this, [this, alive, session, generation] {
            if (alive.expired() || generation != _loadGeneration || session != _session)
                return;
            if (WorkspacePageStack *stack = WorkspacePageStack::nearest(this))
                stack->maybePop();
        });
    } else {
        _closing = false;
    }
    return false;
}

// For the same store, binding and note the session is kept, and a new data revision leads to a
// check against the store. Any other target ends the old session and starts from a clean state.
void NoteDocumentPage::setParameters(NoteDocumentPageParameters next)
{
    const NoteDocumentPageParameters previous = std::exchange(_parameters, std::move(next));
    const bool sameTarget = previous.store == _parameters.store && previous.binding == _parameters.binding
                            && previous.noteId == _parameters.noteId;
    const bool retained = _session && _retainedByPause(_session);
    if (!sameTarget || !_parameters.bindingReady)
        _invalidateCommand();
    // A binding that is not ready normally ends the session even for the same note; one retained
    // by a pause is kept through it.
    if (sameTarget && (_parameters.bindingReady || retained)) {
        if (_parameters.bindingReady && !_frozen && !_retired) {
            if (_session && previous.dataRevision != _parameters.dataRevision)
                _checkCurrent(_session);
            else if (!_session)
                _requestLoad();
        }
        _refresh();
        return;
    }
    _invalidateViewPositionWrites();
    ++_sessionEpoch;
    // Cleared before the old session is retired, so late work that compares against _session no
    // longer takes the old one for current.
    const SessionPtr old = std::exchange(_session, nullptr);
    if (old) {
        old->removeListener(_sessionListener);
        // What the old note holds unsaved becomes its recovery draft.
        if (!retained) {
            try {
                old->retireForRecovery();
            } catch (...) {
            }
        }
    }
    // Makes a read still running for the old note stale, so _finishLoad neither installs it nor
    // reports its failure.
    ++_loadGeneration;
    _error.reset();
    _busy = false;
    _reopenRequired = false;
    // Leave to pop was given for the old note's flushed text and does not hold for the new one.
    _allowPop = false;
    _closing = false;
    _activeColumn = 0;
    _viewPositions.clear();
    _paneKeys.clear();
    ++_revealGeneration;
    _refresh();
    // After the refresh, so the old note's views are queued for deletion ahead of the session they
    // show.
    if (old && !retained)
        _disposeAfterFrame(old);
    if (_parameters.bindingReady && !_frozen)
        _requestLoad();
}

// Coming back to the foreground checks the store for a newer note; each other state flushes, as
// the app may not run again. No draft fallback is tried here, and the view position is written
// just when the flush succeeded.
void NoteDocumentPage::_lifecycleChanged(AppLifecycleState state)
{
    if (!_session || _frozen || _retired)
        return;
    const SessionPtr session = _session;
    if (state == AppLifecycleState::resumed) {
        _checkCurrent(session);
        return;
    }
    bool flushed = false;
    try {
        flushed = _flushMountedEditors(session);
    } catch (...) {
        flushed = false;
    }
    if (flushed && _canPersistPosition(session))
        _writeViewPosition(session);
}

// Gives nullptr for a column without a mounted editor, so callers have to check the result.
CreatorNativeDocumentEditor *NoteDocumentPage::paneEditor(int index) const
{
    const auto it = _paneKeys.find(index);
    return it == _paneKeys.end() ? nullptr : it->second.data();
}

} // namespace orvel
