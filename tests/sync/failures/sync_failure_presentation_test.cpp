/*
 * Throws each kind of failure a sync can meet and checks what SyncFailurePresentation makes of it:
 * the code, the Turkish message, the action and whether it recovers by itself. Small factories
 * build functions that throw, and presentationOf catches whatever comes out and hands it on as an
 * exception pointer, so the cases can sit in tables. Later tests cover the wait for an interrupted
 * push, the summary that must not carry server text, and the text forms of the exceptions.
 */
#include "core/platform/file_system_error.h"
#include "core/platform/http_client.h"
#include "sync/failures/sync_exceptions.h"
#include "sync/failures/sync_failure_presentation.h"
#include "sync/failures/sync_store_exceptions.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// One table row: a function that throws, and what its presentation must say. A null message leaves
// the text unchecked, so that row tests the code alone.
struct PresentationCase {
    const char *name;
    std::function<void()> raise;
    const char *code;
    const char *message = nullptr; // checked when given
};

// The exception type is named by the caller and the argument types are deduced. Arguments are
// captured by value, so the function can be called after the table row's temporaries are gone, and
// it builds a new exception on each call.
template <class E, class... Args>
std::function<void()> raising(Args... args)
{
    return [=] { throw E(args...); };
}

// The message text and the third argument are the same in each of these exceptions, so a result
// can differ only through the status, the server's code or the category.
std::function<void()> http(int status, std::optional<QString> code = {}, std::optional<QString> category = {})
{
    return [=] { throw SyncHttpException(status, u"x"_s, std::nullopt, code, category); };
}

// The presentation of what `raise` throws.
SyncFailurePresentation presentationOf(const std::function<void()> &raise)
{
    try {
        // The failure is really thrown, so fromError gets it as a caller in a catch block would,
        // with its full type kept. Catching everything also lets in exceptions that are not of the
        // sync family, such as the std::runtime_error row.
        raise();
    } catch (...) {
        return SyncFailurePresentation::fromError(std::current_exception());
    }
    // Reached only when the function returned without throwing; the failure is recorded, and a
    // presentation still has to be returned.
    ADD_FAILURE() << "nothing was thrown";
    return SyncFailurePresentation::fromError(std::exception_ptr());
}

// Several rows pin the order of the rules. A missing session and a superseded one share
// SYNC-SESSION but differ in message, so the narrower rule must be tried first. A 429 with
// dependency_missing gives SYNC-DEPENDENCY while a bare 429 gives SYNC-COOLDOWN.
TEST(SyncFailurePresentation, MapsEveryFailureToItsCodeInRuleOrder)
{
    // Near neighbours are listed on purpose: HttpConnectionError counts as a network failure,
    // HttpTimeoutError stays unknown, and only SyncTimeoutException or a 408 gives SYNC-TIMEOUT.
    // The server's code is compared without outer spaces or letter case, so "  Entity_Conflict "
    // still matches.
    const PresentationCase cases[] = {
        {"cooldown", raising<SyncCooldownException>(), "SYNC-COOLDOWN"},
        {"401 class", raising<SyncUnauthorizedException>(), "SYNC-SESSION", "Orvel Sync oturumu bu cihazda doğrulanamadı."},
        {"session missing", raising<SyncSessionMissingException>(), "SYNC-SESSION",
         "Orvel Sync oturumu bu cihazda doğrulanamadı."},
        {"session expired", raising<SyncSessionExpiredException>(), "SYNC-SESSION"},
        {"identity", raising<SyncSessionIdentityException>(), "SYNC-SESSION"},
        {"connection", raising<SyncConnectionException>(), "SYNC-NETWORK"},
        {"socket error of the client", raising<HttpConnectionError>(u"reset"_s), "SYNC-NETWORK"},
        {"time-out of the client itself", raising<HttpTimeoutError>(u"slow"_s), "SYNC-UNKNOWN"},
        {"timeout", raising<SyncTimeoutException>(), "SYNC-TIMEOUT"},
        {"storage", raising<SyncSessionStorageException>(u"x"_s), "SYNC-STORAGE"},
        {"file system", [] { throw FileSystemError(u"open"_s, u"/x"_s, 13, u"denied"_s); }, "SYNC-STORAGE"},
        {"category conflict", raising<CreatorCategoryNameConflictException>(u"Kablolar"_s), "SYNC-CATEGORY-NAME",
         "\u201CKablolar\u201D adında farklı envanter kategorileri var."},
        {"live lease", [] { throw detail::LiveLeaseException(u"task"_s, u"k"_s, std::nullopt); }, "SYNC-BUSY"},
        {"profile owner", raising<SyncLocalProfileBindingException>(), "SYNC-PROFILE-OWNER"},
        {"403 class", raising<SyncForbiddenException>(), "SYNC-PERMISSION"},
        {"protocol", raising<SyncProtocolException>(u"x"_s), "SYNC-PROTOCOL"},
        {"too large", raising<SyncResponseTooLargeException>(), "SYNC-PROTOCOL"},
        {"configuration", raising<SyncConfigurationException>(u"x"_s), "SYNC-CONFIG"},
        {"engine", raising<SyncEngineException>(u"x"_s), "SYNC-LOCAL-DATA"},
        {"session itself", raising<SyncSessionException>(), "SYNC-SESSION", "Orvel Sync oturumu tamamlanamadı."},
        {"superseded", raising<SyncSessionSupersededException>(), "SYNC-SESSION", "Orvel Sync oturumu tamamlanamadı."},
        {"device action", raising<SyncSessionDeviceActionUnresolvedException>(), "SYNC-SESSION"},
        {"unconfirmed", raising<SyncMutationUnconfirmedException>(), "SYNC-UNKNOWN"},
        {"snapshot required", raising<SyncSnapshotRequiredException>(), "SYNC-UNKNOWN"},
        {"run paused", raising<SyncRunPausedException>(), "SYNC-UNKNOWN"},
        {"account config", raising<SyncAccountConfigurationException>(u"x"_s), "SYNC-UNKNOWN"},
        {"reader format error", raising<FormatError>(u"x"_s), "SYNC-UNKNOWN"},
        {"other recovery", raising<SyncSnapshotRecoveryRequiredException>(), "SYNC-UNKNOWN"},
        {"apply", raising<SyncApplyException>(u"x"_s), "SYNC-UNKNOWN"},
        // The server's code wins over the status; an unknown code counts as none.
        {"entity_conflict mixed case", http(409, u"  Entity_Conflict "_s), "SYNC-CONFLICT"},
        {"entity_conflict on 503", http(503, u"entity_conflict"_s), "SYNC-CONFLICT"},
        {"unknown code on 503", http(503, u"something_else"_s), "SYNC-SERVER"},
        {"400 no code", http(400), "SYNC-REQUEST"},
        {"426", http(426), "SYNC-VERSION"},
        {"capability_required", http(400, u"capability_required"_s), "SYNC-VERSION"},
        {"429 with dependency code", http(429, u"dependency_missing"_s), "SYNC-DEPENDENCY"},
        {"429", http(429), "SYNC-COOLDOWN"},
        {"snapshot_required falls to status", http(409, u"snapshot_required"_s), "SYNC-REQUEST"},
        {"plain 401", http(401), "SYNC-SESSION", "Orvel Sync oturumu bu cihazda doğrulanamadı."},
        {"plain 403", http(403), "SYNC-PERMISSION"},
        {"408", http(408), "SYNC-TIMEOUT"},
        {"category code without name", http(409, u"creator_category_name_conflict"_s), "SYNC-CATEGORY-NAME",
         "Aynı adlı bağımsız envanter kategorileri eşitlenemedi."},
        {"category data", http(422, u"creator_category_data_invalid"_s), "SYNC-CATEGORY-DATA"},
        {"not ours", [] { throw std::runtime_error("boom"); }, "SYNC-UNKNOWN"},
    };
    for (const PresentationCase &c : cases) {
        // Names the row in a failure message, since all rows share the same checks.
        SCOPED_TRACE(c.name);
        const SyncFailurePresentation presentation = presentationOf(c.raise);
        EXPECT_EQ(presentation.code(), QString::fromUtf8(c.code));
        if (c.message) {
            EXPECT_EQ(presentation.message(), QString::fromUtf8(c.message));
        }
    }
}

// A push killed before its answer holds pulls back for the rest of its lease, up to five
// minutes: the status says why and for how long, where it once spoke of a short wait.
TEST(SyncFailurePresentation, AWaitForAnInterruptedPushTellsTheCauseAndTheTimeLeft)
{
    // Taken once, so all cases count from the same moment. The presentation is made slightly
    // later, so the time left is a little shorter than the number in the case.
    const Instant now = Instant::now().toUtc();
    const QString cause =
        u"Yarıda kalan bir gönderimin süresi dolana kadar diğer cihazlardaki değişiklikler alınamıyor; eşitleme "_s;
    // The minutes fit rounding to the nearest one: 300 and 301 seconds both read as 5, and 95
    // seconds, about 1.6 minutes, reads as 2. At 20 seconds no number is given, only "within a
    // minute".
    const struct {
        const char *name;
        std::function<void()> raise;
        QString message;
    } cases[] = {
        {"the pull that met the lease", [=] { throw detail::LiveLeaseException(u"tasks"_s, u"k"_s, now.addSeconds(300)); },
         cause + u"yaklaşık 5 dakika sonra kendiliğinden sürecek."_s},
        {"a later run in its cooldown", [=] { throw SyncCooldownException(now.addSeconds(301), true); },
         cause + u"yaklaşık 5 dakika sonra kendiliğinden sürecek."_s},
        {"a minute and a half", [=] { throw SyncCooldownException(now.addSeconds(95), true); },
         cause + u"yaklaşık 2 dakika sonra kendiliğinden sürecek."_s},
        {"its last seconds", [=] { throw SyncCooldownException(now.addSeconds(20), true); },
         cause + u"bir dakika içinde kendiliğinden sürecek."_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const SyncFailurePresentation presentation = presentationOf(c.raise);
        // Also holds for the SyncCooldownException cases: with true as second argument they are
        // reported as SYNC-BUSY, not as the SYNC-COOLDOWN of the table above.
        EXPECT_EQ(presentation.code(), u"SYNC-BUSY"_s);
        EXPECT_EQ(presentation.message().toStdString(), c.message.toStdString());
        EXPECT_EQ(presentation.action(), SyncFailureAction::waitForRetry);
        EXPECT_TRUE(presentation.automaticRecovery());
    }
    // The server's own cooldown keeps its words.
    EXPECT_EQ(SyncFailurePresentation::fromError(SyncCooldownException(now.addSeconds(200), false)).message(),
              u"Orvel Sync yeniden denemeden önce kısa süre bekliyor."_s);
}

TEST(SyncFailurePresentation, SafeSummaryHoldsOnlyCodeKindAndAction)
{
    // Both the message and the server's code carry text that must not appear in the summary. The
    // code is not a known one, so the status 503 alone decides on SYNC-SERVER.
    const auto presentation = SyncFailurePresentation::fromError(
        SyncHttpException(503, u"secret server text"_s, std::nullopt, u"account-42"_s));
    // Compared as a whole, so any further part in the summary would fail.
    EXPECT_EQ(presentation.safeDiagnosticSummary(), u"Orvel Sync · SYNC-SERVER · server · retryNow"_s);
    EXPECT_EQ(SyncFailurePresentation::fromError(SyncConnectionException()).safeDiagnosticSummary(),
              u"Orvel Sync · SYNC-NETWORK · network · waitForConnection"_s);
}

// Sets a failure that passes without the user against one that needs them: a lost connection is
// waited out, while a refused permission asks for a new sign-in.
TEST(SyncFailurePresentation, RecoversByItselfOnlyFromPassingTroubles)
{
    const auto network = SyncFailurePresentation::fromError(SyncConnectionException());
    EXPECT_TRUE(network.automaticRecovery());
    EXPECT_EQ(network.action(), SyncFailureAction::waitForConnection);
    const auto permission = SyncFailurePresentation::fromError(SyncForbiddenException());
    EXPECT_FALSE(permission.automaticRecovery());
    EXPECT_EQ(permission.action(), SyncFailureAction::signInAgain);
    EXPECT_EQ(permission.advice(), u"Hesap ve cihaz yetkinizi kontrol edip yeniden deneyin."_s);
}

// The prefix is not simply the class name: a connection failure is written as SyncException and a
// missing session as SyncSessionException, while a paused run keeps its own name. Code or logs
// that match on the prefix would notice a change here.
TEST(SyncExceptions, TextFormsNameTheirFamily)
{
    EXPECT_EQ(SyncConnectionException().text(), u"SyncException: Orvel Sync bağlantısı kurulamadı."_s);
    EXPECT_EQ(SyncSessionMissingException().text(), u"SyncSessionException: Aktif Sync oturumu bulunamadı."_s);
    EXPECT_EQ(SyncRunPausedException().text(), u"SyncRunPausedException: Hesap geçişi sürüyor."_s);
}

} // namespace
} // namespace orvel
