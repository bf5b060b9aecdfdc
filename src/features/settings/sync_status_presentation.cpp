/*
 * Derives what the sync indicator shows from one account state and an optional connectivity hint,
 * then maps the resulting kind to a theme ink and a run's stage to a bar position. In fromState
 * the first matching case wins, so the order of its tests is the priority of the states.
 */
#include "features/settings/sync_status_presentation.h"

#include "ui/theme/orvel_theme.h"

using namespace Qt::StringLiterals;

namespace orvel {

SyncStatusPresentation SyncStatusPresentation::fromState(const SyncAccountState &state,
                                                         std::optional<SyncConnectivityHint> hint)
{
    using K = SyncIndicatorKind;
    // Tested before the account, so that a state still loading without an account is not shown as
    // signed out.
    if (state.phase == SyncAccountPhase::loading)
        return {K::checking, u"Orvel Sync denetleniyor"_s, u"Hesap ve eşitleme durumu denetleniyor."_s,
                OrvelIcon::cloudSync, false};
    if (!state.account)
        return {K::signedOut, u"Orvel Sync kapalı"_s,
                u"Orvel hesabıyla cihazlar arasında görevlerinizi ve çalışma kayıtlarınızı eşitleyin."_s,
                OrvelIcon::cloudOff, false};
    // A run in progress outranks failure and outbox counts, so an earlier problem stays hidden
    // until the run ends.
    if (state.phase == SyncAccountPhase::busy)
        return {K::syncing, u"Eşitleniyor"_s, state.syncSummary(), OrvelIcon::repeat, false};
    const SyncOutboxDiagnostics &d = state.diagnostics;
    const bool needsAttention = state.phase == SyncAccountPhase::failure || d.failedCount > 0 ||
                                d.deadLetterCount > 0 || d.blockedCount > 0;
    // Outbox counts alone can lead here with no failure set, for example one blocked entry; the
    // summary then stands in for the message.
    if (needsAttention)
        return {K::attention, u"Eşitleme için işlem gerekiyor"_s,
                state.failure ? state.failure->message() : state.syncSummary(), OrvelIcon::warning, true};
    // An empty hint compares unequal and falls through. Offline outranks pending: 3 waiting
    // changes without a connection show the offline text, not the count.
    if (hint == SyncConnectivityHint::unavailable)
        return {K::offline, u"Çevrimdışı"_s,
                u"Değişiklikler bu cihazda korunuyor. Bağlantı gelince eşitleme otomatik devam edecek."_s,
                OrvelIcon::cloudOff, false};
    if (state.pendingChanges >= 1)
        return {K::pending, QString::number(state.pendingChanges) + u" değişiklik bekliyor"_s, state.syncSummary(),
                OrvelIcon::cloudUpload, true};
    if (state.lastResult && state.lastSyncedAt)
        return {K::synced, u"Son eşitleme tamamlandı"_s, state.syncSummary(), OrvelIcon::cloudDone, true};
    return {K::ready, u"Eşitlemeye hazır"_s, state.syncSummary(), OrvelIcon::cloud, true};
}

ThemeInk syncStatusInk(SyncIndicatorKind kind)
{
    switch (kind) {
    case SyncIndicatorKind::attention:
        return ThemeInk::error;
    case SyncIndicatorKind::syncing:
    case SyncIndicatorKind::pending:
    case SyncIndicatorKind::synced:
        return ThemeInk::accentText;
    default:
        return ThemeInk::mutedText;
    }
}

QColor syncStatusColor(const QPalette &palette, SyncIndicatorKind kind)
{
    return OrvelTheme::of(palette).ink(syncStatusInk(kind));
}

double syncRunProgressValue(SyncRunPhase phase)
{
    switch (phase) {
    case SyncRunPhase::preparing:
        return 0.08;
    case SyncRunPhase::pulling:
        return 0.30;
    case SyncRunPhase::restoringSnapshot:
        return 0.42;
    case SyncRunPhase::pushing:
        return 0.68;
    case SyncRunPhase::finalizing:
        return 0.92;
    }
    // Reached only by a value outside the listed stages.
    return 0;
}

} // namespace orvel
