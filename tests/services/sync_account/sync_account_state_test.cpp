/*
 * Checks the account state's factory functions and the summary line as plain values, with no
 * server, controller or event loop. One test runs a table of states through `syncSummary()` to pin
 * the order in which its rules apply. The other follows one ready state into a failure and checks
 * what is carried over, then compares state pointers to tell shared constants from newly made
 * objects.
 */
#include "services/sync_account/sync_account_state.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Only the id is filled in, which is enough for the summary to treat the state as one with an
// account.
SyncAccount account()
{
    SyncAccount account;
    account.accountId = u"account-1"_s;
    return account;
}

SyncRunResult result(int pushed, int applied, bool hasMore = false)
{
    SyncRunResult run;
    run.pushed = pushed;
    run.applied = applied;
    run.hasMore = hasMore;
    return run;
}

TEST(SyncAccountState, TheSummaryTakesTheFirstRuleThatApplies)
{
    // Local time, because the summary shows local time; the single digits 9, 5 and 7 show that
    // each part is padded, as in 09:05:07.
    const Instant syncedAt = Instant::local(2026, 12, 17, 9, 5, 7);
    const SyncRunResult done = result(2, 4);
    const SyncFailurePresentation failure(SyncFailureKind::network, u"SYNC-NETWORK"_s, u"Bağlantı yok."_s, u"-"_s,
                                          SyncFailureAction::waitForConnection, true);
    // The rows go from the rule that wins first to the one that applies last. Rows before "never
    // synced" that have an account also carry a sync time and a result, so a rule that failed to
    // apply would let a later text through. "Blocked beats pending" sets both counts, 1 and 3, and
    // expects only the blocked text.
    const struct {
        const char *name;
        SyncAccountStatePtr state;
        QString summary;
    } cases[] = {
        {"busy, pulling",
         syncAccountStates::busy(SyncAccountState{}, SyncRunProgress{SyncRunPhase::pulling, 0, 40, 0}),
         u"Bulut kayıtları alınıyor · 40 kayıt · 3 aşama kaldı"_s},
        {"busy, preparing", syncAccountStates::busy(SyncAccountState{}, syncAccountStates::preparingProgress()),
         u"Eşitleme hazırlanıyor · 4 aşama kaldı"_s},
        {"failure", syncAccountStates::failed(SyncAccountState{}, failure), u"Bağlantı yok."_s},
        {"no account", syncAccountStates::signedOut(), u"Hesapla oturum açılmadı."_s},
        {"more to come",
         syncAccountStates::readyWith(account(), {}, {}, syncedAt, result(0, 100, true)),
         u"Eşitleme devam ediyor… 100 kayıt alındı"_s},
        {"blocked beats pending",
         syncAccountStates::readyWith(account(), {}, {.pendingCount = 3, .blockedCount = 1}, syncedAt, done),
         u"Bazı yerel değişiklikler cihazlar arasında eşitlenemiyor. Ayrıntıları hesap ayarlarında inceleyin."_s},
        {"dead letters", syncAccountStates::readyWith(account(), {}, {.deadLetterCount = 1}, syncedAt, done),
         u"Bazı değişiklikler eşitlenemedi. Ayrıntıları hesap ayarlarında inceleyin."_s},
        {"pending", syncAccountStates::readyWith(account(), {}, {.pendingCount = 3}, syncedAt, done),
         u"3 yerel değişiklik eşitlenmeyi bekliyor."_s},
        {"never synced", syncAccountStates::readyWith(account(), {}, {}, std::nullopt, std::nullopt),
         u"Gönderilmeyi bekleyen yerel değişiklik yok. Diğer cihazlardaki kayıtları kontrol etmek için Şimdi "
         u"eşitle’yi kullanın."_s},
        {"synced", syncAccountStates::readyWith(account(), {}, {}, syncedAt, done),
         u"Son eşitleme 09:05:07 · 2 gönderildi · 4 alındı"_s},
    };
    for (const auto &c : cases) {
        // The rows share one assertion, so a failure is told apart by this name alone.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.state->syncSummary(), c.summary);
    }
}

TEST(SyncAccountState, AFailureKeepsTheAccountDataAndCountsPendingAgain)
{
    // Pending, failed and in-flight changes are summed: 1 + 2 + 3 = 6. The three differ so that a
    // count left out changes the total.
    const SyncAccountStatePtr ready = syncAccountStates::readyWith(
        account(), {}, {.pendingCount = 1, .failedCount = 2, .inFlightCount = 3}, Instant::now(), result(0, 0));
    EXPECT_EQ(ready->pendingChanges, 6);
    const SyncFailurePresentation failure(SyncFailureKind::server, u"SYNC-SERVER"_s, u"Sunucu yanıt vermedi."_s,
                                          u"-"_s, SyncFailureAction::waitForRetry, true);
    // Built from the previous state, which supplies the account, the sync time and the counts; the
    // phase and the message come from the failure.
    const SyncAccountStatePtr failed = syncAccountStates::failed(*ready, failure);
    EXPECT_EQ(failed->phase, SyncAccountPhase::failure);
    EXPECT_EQ(failed->account, ready->account);
    EXPECT_EQ(failed->lastSyncedAt, ready->lastSyncedAt);
    EXPECT_EQ(failed->pendingChanges, 6);
    EXPECT_EQ(failed->message, u"Sunucu yanıt vermedi."_s);
    // These comparisons are between pointers, so they ask whether it is the same object and not
    // whether the contents match.
    EXPECT_NE(syncAccountStates::ready(*ready), ready) << "every publication is a new object";
    EXPECT_EQ(syncAccountStates::initial(), syncAccountStates::initial()) << "the constants are one object";
    EXPECT_EQ(syncAccountStates::initial()->message, u"Hesap denetleniyor…"_s);
}

} // namespace
} // namespace orvel
