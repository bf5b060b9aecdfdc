/*
 * Checks what reaches the diagnostics log while an ErrorHooks object lives, and that this stops
 * with its destruction. The fixture points the diagnostics at a temporary directory; a test
 * provokes an error through a database message, a Qt log call or a throwing timer, then reads the
 * log file back as entries and compares tags and texts. Where telemetry is compared too, its order
 * counts. The last test builds no hooks and expects the error to stay unhandled.
 */
#include "providers/provider_test_support.h"
#include "app/startup/error_hooks.h"
#include "application/common/command_executor.h"
#include "application/recording_telemetry.h"
#include "core/database/sqlite/sqlite_error.h"
#include "core/errors/errors.h"
#include "services/diagnostics/local_diagnostics.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(hookTestCategory, "orvel-hook-test")

struct Entry {
    QString tag;
    QString error;
    QString stackTrace;
};

// The entries of the log, split at their "[instant] tag" heads.
std::vector<Entry> entries(const QTemporaryDir &logs)
{
    QFile file(QDir(logs.path()).filePath(u"diagnostics/orvel-errors.log"_s));
    // A log that was never written reads as no entries, so the size assertions report it.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    // The captures are the tag after the instant, one line of error text, and the non-empty lines
    // up to the blank line that closes the entry. An error text of two lines would therefore have
    // its second line counted as stack.
    const QRegularExpression head(uR"(^\[[^\]]+Z\] ([^\n]*)\n([^\n]*)\n((?:[^\n]+\n)*)\n)"_s,
                                  QRegularExpression::MultilineOption);
    std::vector<Entry> found;
    for (const auto &match : head.globalMatch(text))
        found.push_back({match.captured(1), match.captured(2), match.captured(3)});
    return found;
}

class ErrorHooksTest : public ::testing::Test {
protected:
    QTemporaryDir logs;
    // The lambda reads `logs` at the time of the call, so `logs` is declared first and destroyed
    // last.
    LocalDiagnostics diagnostics{[this] { return logs.path(); }};
    testing::RecordingTelemetry telemetry;
};

// The screens say in Turkish that the database refused a write; its own text is kept in the
// log while the hooks are in place.
TEST_F(ErrorHooksTest, TheTextOfARefusedDatabaseWriteGoesToTheLog)
{
    const auto refused = std::make_exception_ptr(SqliteError(u"CHECK constraint failed: amount_minor >= 0"_s, 19, 275));
    {
        // The inner scope ends the hooks before the second call below; one entry in total then
        // proves both halves.
        const ErrorHooks hooks(diagnostics);
        EXPECT_EQ(repositoryErrorMessage(refused),
                  u"Veritabanı bu değişikliği kabul etmedi; ayrıntılar tanılama günlüğüne yazıldı."_s);
    }
    repositoryErrorMessage(refused); // after the hooks are gone: kept nowhere
    const auto found = entries(logs);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].tag, u"database-write"_s);
    EXPECT_TRUE(found[0].error.contains(u"CHECK constraint failed: amount_minor >= 0"_s)) << found[0].error.toStdString();
}

TEST_F(ErrorHooksTest, CriticalMessagesGoToTheLogUnderTheirCategoryWithTheStack)
{
    {
        const ErrorHooks hooks(diagnostics);
        qWarning("a warning is only shown");
        qCritical("Kritik hata: pencere çizilemedi");
        qCCritical(hookTestCategory, "category error");
    }
    qCritical("after the hooks are gone");

    const auto found = entries(logs);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].tag, u"toolkit-error"_s);
    EXPECT_EQ(found[0].error, u"Kritik hata: pencere çizilemedi"_s);
    // A named category becomes the tag itself, while the default category is logged as
    // toolkit-error.
    EXPECT_EQ(found[1].tag, u"orvel-hook-test"_s);
    EXPECT_EQ(found[1].error, u"category error"_s);
#if __has_include(<execinfo.h>)
    EXPECT_FALSE(found[0].stackTrace.isEmpty()) << "the stack of the call";
#endif
    // Two critical messages give two pairs. The named category changes the log tag but still
    // counts as a toolkit error, and the warning adds nothing.
    EXPECT_EQ(telemetry.entries,
              (QStringList{u"app_error=1"_s, u"toolkit_error=1"_s, u"app_error=1"_s, u"toolkit_error=1"_s}));
}

TEST_F(ErrorHooksTest, AnExceptionOutOfAnEventHandlerIsLoggedAndTheLoopGoesOn)
{
    const ErrorHooks hooks(diagnostics);
    bool later = false;
    QTimer::singleShot(0, [] { throw StateError(u"Zamanlayıcı durdu."_s); });
    // Fires after the throwing timer, so `later` turns true only if the loop survived the
    // exception.
    QTimer::singleShot(5, [&] { later = true; });
    EXPECT_TRUE(testing::waitUntil([&] { return later; }));

    const auto found = entries(logs);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].tag, u"platform-dispatcher"_s);
    EXPECT_EQ(found[0].error, u"Bad state: Zamanlayıcı durdu."_s);
    EXPECT_EQ(telemetry.entries, (QStringList{u"app_error=1"_s, u"platform_error=1"_s}));
}

TEST(ErrorHooks, WithoutHooksAnUncaughtErrorIsLeftToItsCaller)
{
    EXPECT_FALSE(handleUncaughtError(std::make_exception_ptr(StateError(u"x"_s))));
}

} // namespace
} // namespace orvel
