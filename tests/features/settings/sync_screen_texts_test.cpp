/*
 * Pins the texts and states the sync settings screen shows, by calling plain functions with fixed
 * inputs and comparing the results; no widget is built. The password and audit checks feed
 * literals straight in. The status checks start from one healthy signed-in account state, change a
 * few fields for each case and pass it with a connectivity hint to the presentation factory.
 * Expected strings are the exact Turkish wording, so a change of copy has to be made here too.
 */
#include "features/settings/sync_audit_events.h"
#include "features/settings/sync_password_validator.h"
#include "features/settings/sync_status_presentation.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The limits are 12 to 128 bytes of UTF-8, both ends included. The rows sit on each side of both
// limits, once with one-byte letters and once with two-byte ones, so a check on QString::size()
// would fail here.
TEST(SyncPasswordValidator, CountsUtf8BytesNotCharacters)
{
    // Typed as optional to compare directly with the validator's result, where nullopt means the
    // password is accepted.
    const std::optional<QString> tooShort = u"Parola en az 12 bayt olmalı."_s;
    const std::optional<QString> tooLong = u"Parola en fazla 128 bayt olmalı."_s;
    const struct {
        std::optional<QString> password;
        std::optional<QString> error;
    } cases[] = {
        {std::nullopt, tooShort},
        {u""_s, tooShort},
        {QString(11, u'a'), tooShort},
        {QString(12, u'a'), std::nullopt},
        {u"şşşşşş"_s, std::nullopt},           // six two-byte letters: 12 bytes
        {u"şşşşş"_s, tooShort},                // five of them: 10 bytes, though 5 characters
        {QString(128, u'a'), std::nullopt},
        {QString(129, u'a'), tooLong},
        {QString(64, u'ğ'), std::nullopt},     // 128 bytes
        {QString(64, u'ğ') + u'a', tooLong},   // 65 characters, 129 bytes
        {u"  boşluklu parola  "_s, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(syncPasswordValidator(c.password), c.error) << c.password.value_or(u"<none>"_s).toStdString();
}

// Baseline for the status cases: with no further change and no hint it presents as ready, so
// whatever a case shows instead comes from its own change or hint.
SyncAccountState signedIn()
{
    SyncAccountState state;
    state.phase = SyncAccountPhase::ready;
    state.account = SyncAccount{.accountId = u"acc"_s, .email = u"ada@example.com"_s, .hasCredentials = true,
                                .emailVerified = true, .activeDeviceCount = 1, .deviceLimit = 5};
    return state;
}

// Several rows set two competing conditions at once to fix their order. Busy beats an unavailable
// connection, a dead letter beats offline, offline beats four pending changes, and pending beats a
// finished run. Reordering the checks in fromState can break these rows even when each condition
// still works alone.
TEST(SyncStatusPresentation, EachStateGetsItsKindFirstMatchWinning)
{
    // Each call edits a fresh signedIn() copy, so no change leaks from one case into the next.
    const auto with = [](auto change) {
        SyncAccountState state = signedIn();
        change(state);
        return state;
    };
    const SyncFailurePresentation failure(SyncFailureKind::network, u"SYNC-NET-001"_s, u"Sunucuya ulaşılamadı."_s,
                                          u"Bağlantıyı denetleyin."_s, SyncFailureAction::retryNow, true);
    using K = SyncIndicatorKind;
    using H = SyncConnectivityHint;
    const struct {
        const char *name;
        SyncAccountState state;
        // Empty means no connectivity reading is given, which is different from unavailable: the
        // account before any run is still ready and may sync.
        std::optional<H> hint;
        K kind;
        // Attention keeps this true even without a connection, as the dead letter row shows, while
        // plain offline turns it off.
        bool canSyncNow;
        // The tour speaks of a cloud: the states are drawn in one.
        OrvelIcon icon;
    } cases[] = {
        {"loading wins over failed rows",
         with([](SyncAccountState &s) { s.phase = SyncAccountPhase::loading; s.diagnostics.failedCount = 3; }),
         H::available, K::checking, false, OrvelIcon::cloudSync},
        {"no account wins over busy", with([](SyncAccountState &s) { s.account.reset(); s.phase = SyncAccountPhase::busy; }),
         H::available, K::signedOut, false, OrvelIcon::cloudOff},
        {"no account wins over failure",
         with([&](SyncAccountState &s) { s.account.reset(); s.phase = SyncAccountPhase::failure; s.failure = failure; }),
         H::available, K::signedOut, false, OrvelIcon::cloudOff},
        {"busy", with([](SyncAccountState &s) { s.phase = SyncAccountPhase::busy; }), H::unavailable, K::syncing, false, OrvelIcon::repeat},
        {"offline", with([](SyncAccountState &s) { s.pendingChanges = 4; }), H::unavailable, K::offline, false, OrvelIcon::cloudOff},
        {"a dead letter while offline", with([](SyncAccountState &s) { s.diagnostics.deadLetterCount = 1; }),
         H::unavailable, K::attention, true, OrvelIcon::warning},
        {"a blocked row", with([](SyncAccountState &s) { s.diagnostics.blockedCount = 1; }), H::available,
         K::attention, true, OrvelIcon::warning},
        {"failure", with([&](SyncAccountState &s) { s.phase = SyncAccountPhase::failure; s.failure = failure; }),
         std::nullopt, K::attention, true, OrvelIcon::warning},
        {"before any run", signedIn(), std::nullopt, K::ready, true, OrvelIcon::cloud},
        {"after a run", with([](SyncAccountState &s) { s.lastResult = SyncRunResult{}; s.lastSyncedAt = Instant::now(); }),
         H::available, K::synced, true, OrvelIcon::cloudDone},
        {"a run result without its time", with([](SyncAccountState &s) { s.lastResult = SyncRunResult{}; }),
         H::available, K::ready, true, OrvelIcon::cloud},
        {"pending", with([](SyncAccountState &s) { s.pendingChanges = 2; s.lastResult = SyncRunResult{}; s.lastSyncedAt = Instant::now(); }),
         H::available, K::pending, true, OrvelIcon::cloudUpload},
    };
    for (const auto &c : cases) {
        const SyncStatusPresentation p = SyncStatusPresentation::fromState(c.state, c.hint);
        EXPECT_EQ(p.kind, c.kind) << c.name;
        EXPECT_EQ(p.canSyncNow, c.canSyncNow) << c.name;
        EXPECT_EQ(p.icon, c.icon) << c.name;
    }

    // Unlike the pending row in the table, this state has no finished run, so waiting changes
    // alone are enough. The count goes into the title.
    const SyncStatusPresentation pending =
        SyncStatusPresentation::fromState(with([](SyncAccountState &s) { s.pendingChanges = 2; }), H::available);
    EXPECT_EQ(pending.title, u"2 değişiklik bekliyor"_s);
    EXPECT_TRUE(syncStatusHasBadge(pending.kind));
    const SyncStatusPresentation attention = SyncStatusPresentation::fromState(
        with([&](SyncAccountState &s) { s.phase = SyncAccountPhase::failure; s.failure = failure; }), H::available);
    EXPECT_EQ(attention.title, u"Eşitleme için işlem gerekiyor"_s);
    EXPECT_EQ(attention.detail, u"Sunucuya ulaşılamadı."_s) << "the failure's message, not the summary";
    // Kept in one variable so that both sides of the comparison use the same lastSyncedAt;
    // building the state twice would read the clock twice.
    const SyncAccountState synced = with([](SyncAccountState &s) { s.lastResult = SyncRunResult{}; s.lastSyncedAt = Instant::now(); });
    EXPECT_EQ(SyncStatusPresentation::fromState(synced, H::available).detail, synced.syncSummary());
    EXPECT_FALSE(syncStatusHasBadge(SyncIndicatorKind::synced));
    EXPECT_EQ(SyncStatusPresentation::fromState(SyncAccountState{}, {}).title, u"Orvel Sync denetleniyor"_s);
}

TEST(SyncAuditEvents, LabelsAndShortDeviceIds)
{
    // The last two rows cover the fallback: an unlisted type and an empty one both get the general
    // security label instead of the raw type.
    const std::pair<QString, QString> labels[] = {
        {u"account_registered"_s, u"Hesap oluşturuldu"_s},
        {u"device_purged"_s, u"Cihaz kalıcı olarak kaldırıldı"_s},
        {u"refresh_token_reuse_detected"_s, u"Oturum güvenlik nedeniyle kapatıldı"_s},
        {u"account_export_requested"_s, u"Hesap verileri indirildi"_s},
        {u"something_new"_s, u"Hesap güvenlik hareketi"_s},
        {u""_s, u"Hesap güvenlik hareketi"_s},
    };
    for (const auto &[type, label] : labels)
        EXPECT_EQ(auditEventLabel(type), label) << type.toStdString();

    // Ids longer than 12 characters are cut to their first 8 plus an ellipsis. The next two checks
    // hold the boundary: 12 characters stay whole, 13 are cut.
    EXPECT_EQ(shortAuditDeviceId(u"0123456789abcdef0123456789abcdef"_s), u"01234567…"_s);
    EXPECT_EQ(shortAuditDeviceId(u"0123456789ab"_s), u"0123456789ab"_s);
    EXPECT_EQ(shortAuditDeviceId(u"0123456789abc"_s), u"01234567…"_s);
    // Day, month and hour are padded to two digits, and the instant is built from local time, so
    // the expected text does not depend on the machine's time zone.
    EXPECT_EQ(syncLocalDateTime(Instant::local(2025, 3, 7, 9, 5)), u"07.03.2025 09:05"_s);
}

} // namespace
} // namespace orvel
