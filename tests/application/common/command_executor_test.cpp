/*
 * Checks how a repository command turns the outcome of a store call into a result, and where
 * telemetry events go. On success the executor passes the stored value to the invalidation
 * callback; on an exception it skips that callback, builds a failure with the caller's code and a
 * readable message, and records error_shown. Database errors take a further path: the user gets
 * one general sentence and the raw text goes to the failure log. The log sink and the telemetry
 * target are shared static state, so the tests set them up and release them around their calls.
 */
#include "application/common/command_executor.h"
#include "application/recording_telemetry.h"

#include "application/common/store_failure_log.h"
#include "core/database/sqlite/sqlite_error.h"
#include "core/errors/cleanup_failure.h"
#include "core/errors/errors.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// Holds the error as an exception_ptr so that exceptions of unrelated types fit in one table.
struct MessageCase {
    const char *name;
    std::exception_ptr error;
    QString message;
};

TEST(CommandExecutor, RepositoryErrorMessagesDropPrefixesAndExplainARefusedRenumbering)
{
    // Argument and range errors lose their name and value, so "Abonelik kimliği gerekli." arrives
    // without id or 0. A format error keeps its "FormatException: " prefix, and the internal
    // renumbering token is replaced by a full sentence.
    const MessageCase cases[] = {
        {"state error", std::make_exception_ptr(StateError(QStringLiteral("Üst görev bulunamadı."))),
         QStringLiteral("Üst görev bulunamadı.")},
        {"refused renumbering",
         std::make_exception_ptr(StateError(QStringLiteral("stable-order-full-rebalance-synchronized"))),
         QStringLiteral("Bu sıralama, diğer cihazlardaki içeriği korumak için uygulanmadı. Öğeyi farklı bir konuma "
                        "taşıyıp yeniden deneyin.")},
        {"argument error with name and value",
         std::make_exception_ptr(ArgumentError(QStringLiteral("Abonelik kimliği gerekli."), QStringLiteral("id"),
                                               QStringLiteral("0"))),
         QStringLiteral("Abonelik kimliği gerekli.")},
        {"range error", std::make_exception_ptr(RangeError(QStringLiteral("çok büyük"), QStringLiteral("n"))),
         QStringLiteral("çok büyük")},
        {"format error", std::make_exception_ptr(FormatError(QStringLiteral("bozuk"))),
         QStringLiteral("FormatException: bozuk")},
        {"other error", std::make_exception_ptr(std::runtime_error("disk full")), QStringLiteral("disk full")},
    };
    for (const MessageCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(repositoryErrorMessage(c.error), c.message);
    }
}

// A trigger's or SQLite's own text once reached the screens as it was: the user reads a
// Turkish sentence, and the text goes to the store failure log.
TEST(CommandExecutor, AWriteTheDatabaseRefusedIsToldInTurkishAndItsTextIsLogged)
{
    QStringList logged;
    // The sink is static and holds a reference to the local list, which is why it is cleared
    // before the results are read.
    StoreFailureLog::setSink([&](const std::exception_ptr &error) { logged << errorTextForm(error); });
    // The last refusal wraps two errors, the original one and the failed rollback. The log is
    // later searched for the rollback text, so the logged form must include the nested error.
    const std::exception_ptr refusals[] = {
        std::make_exception_ptr(SqliteError(QStringLiteral("Kayıt kilitli."), 19, 1811)),
        std::make_exception_ptr(SqliteError(QStringLiteral("database or disk is full"), 13, 13)),
        std::make_exception_ptr(DatabaseAdmissionFailure(
            std::make_exception_ptr(SqliteError(QStringLiteral("disk I/O error"), 10, 10)),
            std::make_exception_ptr(SqliteError(QStringLiteral("cannot rollback"), 1, 1)))),
    };
    for (const std::exception_ptr &refusal : refusals) {
        const CommandResult<void> result =
            executeRepositoryCommand<void>([&] { std::rethrow_exception(refusal); }, QStringLiteral("save_failed"), [] {});
        ASSERT_FALSE(result.isSuccess());
        // The three errors differ, yet the user's message is the same; the difference survives in
        // the log alone.
        EXPECT_EQ(result.failure()->message,
                  QStringLiteral("Veritabanı bu değişikliği kabul etmedi; ayrıntılar tanılama günlüğüne yazıldı."));
    }
    StoreFailureLog::setSink({});
    // Must stop the test on a mismatch, because the next lines index into the list.
    ASSERT_EQ(logged.size(), 3);
    EXPECT_TRUE(logged[0].contains(QStringLiteral("Kayıt kilitli."))) << logged[0].toStdString();
    EXPECT_TRUE(logged[1].contains(QStringLiteral("database or disk is full")));
    EXPECT_TRUE(logged[2].contains(QStringLiteral("cannot rollback")));
}

TEST(CommandExecutor, SuccessInvalidatesOnceAfterTheStoreAndFailureRecordsErrorShown)
{
    testing::RecordingTelemetry telemetry;
    QStringList steps;
    const CommandResult<int> success = executeRepositoryCommand<int>(
        [&] {
            steps << QStringLiteral("store");
            return 7;
        },
        QStringLiteral("budget_entry_save_failed"), [&](int value) { steps << QStringLiteral("invalidate %1").arg(value); });
    ASSERT_TRUE(success.isSuccess());
    EXPECT_EQ(success.value(), 7);
    // The callback receives the value the store returned, 7, and runs after the store step.
    // Refreshing earlier would show the views old data.
    EXPECT_EQ(steps, (QStringList{QStringLiteral("store"), QStringLiteral("invalidate 7")}));
    EXPECT_TRUE(telemetry.entries.isEmpty());

    steps.clear();
    const CommandResult<void> failure = executeRepositoryCommand<void>(
        [] { throw StateError(QStringLiteral("Kayıt bulunamadı.")); }, QStringLiteral("budget_entry_save_failed"),
        [&] { steps << QStringLiteral("invalidate"); });
    ASSERT_FALSE(failure.isSuccess());
    const ApplicationFailure failed = *failure.failure();
    EXPECT_EQ(failed.kind, ApplicationFailureKind::repository);
    EXPECT_EQ(failed.code, QStringLiteral("budget_entry_save_failed"));
    EXPECT_EQ(failed.message, QStringLiteral("Kayıt bulunamadı."));
    // The failure keeps the original exception with its type, so a caller can still rethrow and
    // tell errors apart.
    EXPECT_THROW(std::rethrow_exception(failed.error), StateError);
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_EQ(telemetry.entries, QStringList{QStringLiteral("error_shown=1")});
    // Reading the value of a failed result throws, so callers have to test isSuccess first.
    EXPECT_THROW(CommandResult<int>(CommandFailure<int>{failed}).value(), StateError);
}

TEST(TelemetryReporter, ForwardsToTheRegisteredTargetOnly)
{
    TelemetryReporter::recordEvent(QStringLiteral("error_shown")); // nobody registered: nothing happens
    testing::RecordingTelemetry older;
    {
        testing::RecordingTelemetry newer;
        // 800 µs is less than one millisecond and leaves no entry. The next call, 1250700 µs, is
        // cut to 1250 ms and also counts one sample.
        TelemetryReporter::recordStartup(std::chrono::microseconds(800));
        TelemetryReporter::recordStartup(std::chrono::microseconds(1250700));
        // An error is counted twice: under the shared app_error total and under its own name.
        TelemetryReporter::recordError(QStringLiteral("platform_error"));
        TelemetryReporter::unregisterTarget(&older); // no longer the target: changes nothing
        TelemetryReporter::recordEvent(QStringLiteral("tour_started"));
        EXPECT_EQ(newer.entries, (QStringList{QStringLiteral("startup_ms=1250"), QStringLiteral("startup_sample=1"),
                                              QStringLiteral("app_error=1"), QStringLiteral("platform_error=1"),
                                              QStringLiteral("tour_started=1")}));
    }
    // The newer target has unregistered itself by now. Registration does not fall back to the
    // older one, so this event goes nowhere.
    TelemetryReporter::recordEvent(QStringLiteral("tour_started"));
    EXPECT_TRUE(older.entries.isEmpty());
}

} // namespace
} // namespace orvel
