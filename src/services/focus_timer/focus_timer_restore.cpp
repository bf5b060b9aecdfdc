// Restore and recovery of the stored session.
#include "services/focus_timer/focus_timer_controller.h"

#include "application/common/command_executor.h"
#include "core/errors/errors.h"
#include "data/repositories/active_timer_row_codec.h"
#include "domain/repositories/active_timer_store.h"
#include "services/diagnostics/local_diagnostics.h"
#include "services/focus_timer/focus_timer_start_request.h"

using namespace Qt::StringLiterals;

namespace orvel {

void FocusTimerController::_restore()
{
    std::optional<ActiveTimerRowReading> reading;
    try {
        _store->readLocked([&](SqlConnection &db, const SqlRow &row) {
            reading = readActiveTimerRow(db, row, _deps.clock().toLocal());
        });
    } catch (const std::exception &unread) {
        // The row could not even be read: offer the same retry as for a protected row
        // rather than leaving the timer unusable until the next start. No row copy is kept,
        // which is what tells a discard that the row was never read.
        if (_disposed)
            return;
        _recoveryRow.reset();
        // The database's own reason, without "Bad state: ": a read failed, no change was refused.
        const auto *known = dynamic_cast<const OrvelError *>(&unread);
        const QString reason = u"Aktif kronometre kaydı veritabanından okunamadı ("_s
                               + (known ? known->message() : errorTextForm(std::current_exception())) + u")."_s;
        _publish(FocusTimerState({}, unrestorableActiveTimer(SqlRow{}, reason).recovery));
        return;
    }
    if (_disposed || !reading)
        return;

    if (auto *unrestorable = std::get_if<UnrestorableActiveTimer>(&*reading)) {
        _recoveryRow = unrestorable->row;
        _publish(FocusTimerState({}, unrestorable->recovery));
        return;
    }
    const RestoredActiveTimer &restored = std::get<RestoredActiveTimer>(*reading);
    _recoveryRow.reset();
    _baseElapsed = restored.elapsed;
    _startedAtText = restored.startedAtText;
    _lastObservedAt = restored.lastObservedAt;
    _lastPersistedElapsed.reset();
    _frozenAt.reset();
    _stopwatch.emplace(_deps.monotonic);
    _publish(runningFocusTimerState(restored.kind, restored.targetId, restored.targetTitle, restored.values,
                                    restored.startedAt, restored.elapsed));
    _startTicker();
    if (restored.kind == TimerTargetType::creatorIdea || restored.kind == TimerTargetType::creatorTask
        || restored.kind == TimerTargetType::creatorPlatform)
        _scheduleCreatorGate();
}

// A restored creator session while the creator workspace is off is committed at once.
void FocusTimerController::_scheduleCreatorGate()
{
    QMetaObject::invokeMethod(
        &_context,
        [this] {
            _deps.diagnostics.guard(u"timer-restore-creator-gate"_s, [this] {
                if (_creatorIsEnabled() || _disposed)
                    return;
                const std::optional<TimerTargetType> kind = currentState().targetType();
                if (kind == TimerTargetType::creatorIdea || kind == TimerTargetType::creatorTask
                    || kind == TimerTargetType::creatorPlatform)
                    stop();
            });
        },
        Qt::QueuedConnection);
}

void FocusTimerController::discardRecoveryTimer()
{
    if (_disposed)
        return;
    const FlushAfter flush(*this);
    const std::lock_guard work(_work);
    if (!currentState().recovery())
        throw StateError(u"Kaldırılacak bir kurtarma kaydı yok."_s);
    if (!_recoveryRow)
        throw StateError(u"Korunan kronometre kaydı veritabanından okunamadığı için kaldırılamaz; önce yeniden "
                         "deneyin."_s);
    if (_store->deleteRecoveryRowIfUnchanged(*_recoveryRow) != 1)
        throw StateError(u"Korunan kronometre kaydı başka bir işlemde değişti; kaldırılmadı."_s);
    if (_disposed)
        return;
    _recoveryRow.reset();
    _publish(FocusTimerState());
}

bool FocusTimerController::retryRecoveryTimer()
{
    if (_disposed)
        return false;
    const FlushAfter flush(*this);
    const std::lock_guard work(_work);
    if (!currentState().recovery())
        return currentState().isRunning();
    _recoveryRow.reset();
    _publish(FocusTimerState());
    _restore();
    return !_disposed && currentState().isRunning();
}

} // namespace orvel
