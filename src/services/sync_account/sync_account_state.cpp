/*
 * Builds the account state objects and turns one into its single line of status text. Each builder
 * fills a local SyncAccountState and passes it to make, which puts it behind a shared pointer to
 * const, so a published state is replaced and not edited. busy, ready and failed start from copied
 * and carry the account data over; the other builders start from a blank state. syncSummary then
 * reads the fields they set, and its first matching test decides the text.
 */
#include "services/sync_account/sync_account_state.h"

using namespace Qt::StringLiterals;

namespace orvel {

QString SyncAccountState::clock(const Instant &at)
{
    // Each part is padded to two digits, so 9:05:07 local time gives "09:05:07".
    const Instant local = at.toLocal();
    const QChar zero(u'0');
    return u"%1:%2:%3"_s.arg(local.hour(), 2, 10, zero).arg(local.minute(), 2, 10, zero).arg(local.second(), 2, 10, zero);
}

QString SyncAccountState::syncSummary() const
{
    if (phase == SyncAccountPhase::busy)
        return progress ? progress->summary() : u"İşlem devam ediyor…"_s;
    // A failure without a message falls through to the tests below and is described by its account
    // data.
    if (phase == SyncAccountPhase::failure && message)
        return *message;
    if (!account)
        return u"Hesapla oturum açılmadı."_s;
    if (lastResult && lastResult->hasMore && lastSyncedAt)
        return u"Eşitleme devam ediyor… "_s + QString::number(lastResult->applied) + u" kayıt alındı"_s;
    // Blocked changes win over the other two counts: with 1 blocked and 4 failed, the blocked text
    // is shown.
    if (diagnostics.failedCount > 0 || diagnostics.deadLetterCount > 0 || diagnostics.blockedCount > 0)
        return diagnostics.blockedCount > 0
                   ? u"Bazı yerel değişiklikler cihazlar arasında eşitlenemiyor. Ayrıntıları hesap ayarlarında inceleyin."_s
                   : u"Bazı değişiklikler eşitlenemedi. Ayrıntıları hesap ayarlarında inceleyin."_s;
    if (pendingChanges > 0)
        return QString::number(pendingChanges) + u" yerel değişiklik eşitlenmeyi bekliyor."_s;
    // Past this test both optionals hold a value, which the dereferences in the last return rely
    // on.
    if (!lastResult || !lastSyncedAt)
        return u"Gönderilmeyi bekleyen yerel değişiklik yok. Diğer cihazlardaki kayıtları kontrol etmek için Şimdi "
               u"eşitle’yi kullanın."_s;
    return u"Son eşitleme "_s + clock(*lastSyncedAt) + u" · "_s + QString::number(lastResult->pushed)
           + u" gönderildi · "_s + QString::number(lastResult->applied) + u" alındı"_s;
}

namespace syncAccountStates {

namespace {

// Leaves out message, failure, progress and recovery, so a notice from the previous state can't
// linger in the next one. The phase falls back to loading until the caller sets it.
SyncAccountState copied(const SyncAccountState &current)
{
    SyncAccountState next;
    next.account = current.account;
    next.devices = current.devices;
    next.pendingChanges = current.pendingChanges;
    next.diagnostics = current.diagnostics;
    next.lastSyncedAt = current.lastSyncedAt;
    next.lastResult = current.lastResult;
    return next;
}

SyncAccountStatePtr make(SyncAccountState state) { return std::make_shared<const SyncAccountState>(std::move(state)); }

} // namespace

SyncRunProgress preparingProgress() { return SyncRunProgress{SyncRunPhase::preparing, 0, 0, 0}; }

// Dead-letter and blocked changes are not counted: 3 pending, 1 failed and 2 in flight give 6,
// whatever the other counts are.
qint64 pendingOf(const SyncOutboxDiagnostics &d) { return d.pendingCount + d.failedCount + d.inFlightCount; }

SyncAccountStatePtr initial()
{
    // Built on the first call and shared by later ones, so repeated calls return the same object.
    static const SyncAccountStatePtr state = [] {
        SyncAccountState s;
        s.message = u"Hesap denetleniyor…"_s;
        return make(std::move(s));
    }();
    return state;
}

SyncAccountStatePtr ownerMismatch()
{
    static const SyncAccountStatePtr state = [] {
        SyncAccountState s;
        s.phase = SyncAccountPhase::signedOut;
        s.message = u"Güvenli oturum ile yerel hesap bağlantısı uyuşmuyor. Yerel veri değişmedi; açık giriş/eşleme "
                    u"adımını kullanın."_s;
        return make(std::move(s));
    }();
    return state;
}

SyncAccountStatePtr busy(const SyncAccountState &current, const SyncRunProgress &progress)
{
    SyncAccountState s = copied(current);
    s.phase = SyncAccountPhase::busy;
    s.progress = progress;
    return make(std::move(s));
}

SyncAccountStatePtr ready(const SyncAccountState &current)
{
    SyncAccountState s = copied(current);
    s.phase = SyncAccountPhase::ready;
    return make(std::move(s));
}

SyncAccountStatePtr readyWith(std::optional<SyncAccount> account, std::vector<SyncDevice> devices,
                              const SyncOutboxDiagnostics &diagnostics, std::optional<Instant> lastSyncedAt,
                              std::optional<SyncRunResult> lastResult)
{
    SyncAccountState s;
    s.phase = SyncAccountPhase::ready;
    s.account = std::move(account);
    s.devices = std::move(devices);
    s.diagnostics = diagnostics;
    s.pendingChanges = pendingOf(diagnostics);
    s.lastSyncedAt = std::move(lastSyncedAt);
    s.lastResult = std::move(lastResult);
    return make(std::move(s));
}

SyncAccountStatePtr signedOut(std::optional<QString> message, std::optional<SyncFailurePresentation> failure)
{
    SyncAccountState s;
    s.phase = SyncAccountPhase::signedOut;
    s.message = std::move(message);
    s.failure = std::move(failure);
    return make(std::move(s));
}

SyncAccountStatePtr failed(const SyncAccountState &current, const SyncFailurePresentation &failure,
                           std::optional<QString> message)
{
    SyncAccountState s = copied(current);
    s.phase = SyncAccountPhase::failure;
    // Counted again from the copied diagnostics, so the number agrees with them even if the
    // current state held another.
    s.pendingChanges = pendingOf(s.diagnostics);
    s.message = message ? *message : failure.message();
    s.failure = failure;
    return make(std::move(s));
}

SyncAccountStatePtr recovering(const SyncAccountRecoveryInfo &recovery)
{
    // Starts blank, so no account or devices are shown during recovery; the failure phase makes
    // syncSummary return the recovery message.
    SyncAccountState s;
    s.phase = SyncAccountPhase::failure;
    s.message = recovery.message;
    s.recovery = recovery;
    return make(std::move(s));
}

} // namespace syncAccountStates

} // namespace orvel
