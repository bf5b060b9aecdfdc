#include "services/notes/note_draft_journal.h"

#include "core/errors/errors.h"
#include "services/diagnostics/local_diagnostics.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

NoteDraftJournal::FailureLog diagnosticsLog()
{
    return [](const QString &message) { LocalDiagnostics::instance().record(u"note_draft_journal.dispose"_s, message); };
}

} // namespace

NoteDraftJournal::NoteDraftJournal(NotesDraftStore &store, NoteDraftSession draftSession, UiDelay delay,
                                   FailureLog failureLog)
    : _store(store), _draftSession(std::move(draftSession)),
      _failureLog(failureLog ? std::move(failureLog) : diagnosticsLog()),
      _writes(std::move(delay), debounce, maxWait, [this] { flush(); })
{
}

NoteDraftJournal::~NoteDraftJournal() = default;

void NoteDraftJournal::stage(const NoteSummary &note, const TextDocumentContent &content)
{
    if (_closed)
        throw StateError(u"Not taslak oturumu kapalı."_s);
    if (note.id() != _draftSession.documentId())
        throw StateError(u"Not hedefi değişti."_s);
    // Compared field by field rather than by fingerprint: the blocks a keystroke left alone
    // share their data with the last stage, so only what changed is looked at.
    if (_staged && _staged->note.revision() == note.revision() && _staged->note.title() == note.title()
        && _staged->content == content)
        return;
    _staged = Staged{note, content};
    _writes.staged();
}

bool NoteDraftJournal::flush()
{
    const auto outcome = _writes.flush([this](qint64 sequence) {
        // A copy: a stage made while the store writes replaces the staged state.
        const Staged staged = *_staged;
        _lastReceipt = _store.writeDraft(_draftSession, staged.note, staged.content, sequence);
    });
    if (outcome == DraftWriteSchedule::Outcome::busy)
        return false;
    if (outcome == DraftWriteSchedule::Outcome::upToDate)
        return true;
    if (outcome == DraftWriteSchedule::Outcome::failed) {
        _errorMessage = u"Not taslağı kaydedilemedi. Yeniden deneyin; belgeyi kapatmayın."_s;
        // Nobody waits for the write of a closed journal, so its failure goes to the log.
        if (_closed)
            _failureLog(*_errorMessage);
    } else {
        _errorMessage.reset();
    }
    _notify();
    return outcome == DraftWriteSchedule::Outcome::written;
}

bool NoteDraftJournal::acknowledge(const NoteDocument &saved)
{
    if (!flush())
        return false;
    if (!_lastReceipt || _lastReceipt->sequence == _acknowledgedSequence)
        return true;
    if (_lastReceipt->fingerprint != saved.content.fingerprint())
        return false;
    const NoteDraftReceipt receipt = *_lastReceipt;
    bool acknowledged = false;
    try {
        acknowledged = _store.acknowledgeDraft(_draftSession, receipt, saved);
    } catch (const std::exception &) {
        _errorMessage = u"Not kaydedildi; kurtarma taslağının durumu doğrulanamadı. Yeniden deneyin."_s;
        _notify();
        return false;
    }
    if (acknowledged) {
        _acknowledgedSequence = receipt.sequence;
        _errorMessage.reset();
    } else {
        _errorMessage = u"Not yeniden değişti; kurtarma taslağı korunuyor."_s;
    }
    _notify();
    return acknowledged && _acknowledgedSequence >= _writes.stagedSequence();
}

void NoteDraftJournal::dispose()
{
    if (_closed)
        return;
    _closed = true;
    _writes.cancelTimers();
    ChangeNotifier::dispose();
    // A write already running reports its own failure once it ends.
    flush();
}

void NoteDraftJournal::_notify()
{
    if (!_closed)
        notifyListeners();
}

} // namespace orvel
