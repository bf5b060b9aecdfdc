/*
 * Drives the quick-task bridge over a channel whose other end the test holds, and checks the exact
 * answers, the rows written and the diagnostics log. The fixture seeds a database file and lets go
 * of it; the bridge then opens the same file through a factory that counts its openings. A session
 * begins with "ready", after which "options" and "create" are served under the same session id
 * until a newer "ready" or a "shutdown". The test's own handle opens again whenever rows are read,
 * so it has to be closed before looking for files the bridge left open.
 */
#include "mobile/quick_task/widget_quick_task_bridge.h"

#include "core/database/schema/database_migrations.h"
#include "core/errors/errors.h"
#include "data/planner_test_database.h"
#include "widget_channel_peer.h"
#include "services/diagnostics/local_diagnostics.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A real schema-91 file, the bridge over it and the test as the native quick-add screen.
class WidgetQuickTaskBridgeTest : public ::testing::Test {
protected:
    // The bridge starts before the rows exist, which is fine because no call is sent until a
    // test's body runs.
    WidgetQuickTaskBridgeTest()
    {
        bridge.start();
        // The blanks around ' İş ' must be gone in the "options" answer. Category 5 is a child of
        // 4, and 6 is marked deleted, so it may be neither offered nor assigned.
        files.execute(u"INSERT INTO categories (id, name, parent_id, created_at, sort_order, is_deleted) VALUES "
                      "(4, ' İş ', NULL, '2025-01-01', 1, 0), (5, 'Toplantı', 4, '2025-01-01', 0, 0),"
                      "(6, 'Eski', NULL, '2025-01-01', 2, 1)"_s);
        // Platform 9 is offered with its name trimmed; 10 has nothing left after trimming and is
        // left out.
        files.execute(u"INSERT INTO creator_platforms (id, name, created_at) VALUES (9, ' YouTube ', '2025-01-01'),"
                      "(10, '  ', '2025-01-01')"_s);
        files.database().close();
    }

    // The factory captures the fixture and the diagnostics go in by pointer, so both must outlive
    // the bridge that holds these options.
    WidgetQuickTaskBridge::Options options()
    {
        return {.databaseFactory =
                    [this] {
                        // Counting here lets a test tell an answer given from memory from one that
                        // needed the database.
                        ++databasesMade;
                        return std::make_unique<AppDatabase>(DatabaseMigrations::schema(), false);
                    },
                .diagnostics = &diagnostics};
    }
    // Fields in `extra` are assigned last and so replace the defaults: {{"sessionId", "s-1 "}}
    // sends "s-1 " in place of "s-1", while a new key such as "categoryId" is added.
    static Json create(const char *requestId, Json extra = Json::object())
    {
        Json arguments = {{"sessionId", "s-1"}, {"requestId", requestId}, {"title", "Sunumu hazırla"}};
        for (const auto &[key, value] : extra.items())
            arguments[key] = value;
        return arguments;
    }
    // The first check proves that the probe sees an open file at all, namely the test's own
    // handle. Once that is closed, whatever is still listed would belong to the bridge.
    void expectDatabaseClosed()
    {
        const QString directory = QFileInfo(files.database().databaseFilePath()).path();
        EXPECT_FALSE(testing::openDatabaseFiles(directory).isEmpty());
        files.database().close();
        EXPECT_EQ(testing::openDatabaseFiles(directory), QStringList());
    }
    qint64 tasks() { return files.count(u"SELECT COUNT(*) FROM tasks"_s); }
    // A log that cannot be read gives an empty string, so a test looking for an entry fails on its
    // expectation.
    QString diagnosticsLog()
    {
        QFile log(diagnostics.logFile());
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    testing::PlannerTestDatabase files;
    QTemporaryDir logs;
    LocalDiagnostics diagnostics{[this] { return logs.path(); }};
    int databasesMade = 0;
    testing::WidgetChannelPeer screen{widget_quick_task_bridge::channelName()};
    // Declared last because it takes the program's end of `screen` when built; it is also
    // destroyed first, while the channel, the diagnostics and the counter it uses still exist.
    WidgetQuickTaskBridge bridge{screen.ends.program, options()};
};

TEST_F(WidgetQuickTaskBridgeTest, ASessionLoadsItsOptionsAndCreatesOneTaskPerRequestClosingTheDatabaseEachTime)
{
    ASSERT_TRUE(testing::processEventsUntil([&] { return !screen.received.isEmpty(); }));
    EXPECT_EQ(screen.received, QStringList{u"bridgeReady"_s});
    // The session id is trimmed before it is kept and echoed: " s-1 " is answered as "s-1", the
    // form later calls use.
    EXPECT_EQ(screen.callText(u"ready"_s, {{"sessionId", " s-1 "}}), uR"({"sessionId":"s-1","ready":true})"_s);
    expectDatabaseClosed();
    EXPECT_EQ(screen.callText(u"options"_s, {{"sessionId", "s-1"}}),
              uR"({"sessionId":"s-1","categories":[{"id":4,"name":"İş","parentId":null,"sortOrder":1.0},)"
              uR"({"id":5,"name":"Toplantı","parentId":4,"sortOrder":0.0}],"platforms":[{"id":9,"name":"YouTube"}]})"_s);
    expectDatabaseClosed();

    const qint64 before = tasks();
    const QString created = uR"({"sessionId":"s-1","requestId":"r-1","created":true})"_s;
    // A whole number sent as a real is a valid id: 5.0 is stored as category 5. The date is a leap
    // day, the valid counterpart of the refused 2023-02-29 in the next test.
    EXPECT_EQ(screen.callText(u"create"_s, create("r-1", {{"categoryId", 5.0}, {"plannedDate", "2024-02-29"}})), created);
    expectDatabaseClosed();
    const int openings = databasesMade;
    // Trimmed, " r-1 " is the request already served, so it gets the same answer and adds no
    // second row.
    EXPECT_EQ(screen.callText(u"create"_s, create(" r-1 ", {{"sessionId", "s-1 "}})), created);
    EXPECT_EQ(databasesMade, openings); // answered from memory, nothing opened
    EXPECT_EQ(tasks(), before + 1);
    const SqlRow row = files.query(u"SELECT * FROM tasks ORDER BY id DESC LIMIT 1"_s).front();
    EXPECT_EQ(row.text(u"title"_s), u"Sunumu hazırla"_s);
    EXPECT_EQ(row.integer(u"category_id"_s), 5);
    EXPECT_TRUE(row.value(u"platform_id"_s).isNull());
    // Compared as moments, so the check does not depend on how the stored text writes the zone.
    EXPECT_EQ(Instant::parse(row.text(u"planned_date"_s)).toLocal(), Instant::local(2024, 2, 29));
}

TEST_F(WidgetQuickTaskBridgeTest, RefusalsNameTheirCodeAndAFailedAttemptMayBeRepeated)
{
    screen.call(u"ready"_s, {{"sessionId", "s-1"}});
    // These refusals share one message, so the code alone tells them apart.
    const auto refusal = [](const char *requestId, const char *code) {
        return u"{\"sessionId\":\"s-1\",\"requestId\":\""_s + QString::fromLatin1(requestId) + u"\",\"created\":false,\"code\":\""_s
               + QString::fromLatin1(code) + u"\",\"message\":\"Hızlı görev isteği doğrulanamadı.\"}"_s;
    };
    struct Case {
        Json extra;
        const char *code;
    };
    // 2023 has no 29 February, the years 1999 and 2101 fall outside the accepted range, and a date
    // is not trimmed as ids are. An id must be a positive whole number, not text, and a category
    // excludes a platform. Well-formed ids that point to a deleted or absent row are stale, not
    // invalid.
    const std::vector<Case> cases = {
        {{{"plannedDate", "2023-02-29"}}, "invalid_date"},   {{{"plannedDate", "1999-12-31"}}, "invalid_date"},
        {{{"plannedDate", "2101-01-01"}}, "invalid_date"},   {{{"plannedDate", " 2024-01-01"}}, "invalid_date"},
        {{{"categoryId", 7.5}}, "invalid_assignment"},       {{{"categoryId", 0}}, "invalid_assignment"},
        {{{"platformId", -3}}, "invalid_assignment"},        {{{"categoryId", "7"}}, "invalid_assignment"},
        {{{"categoryId", 4}, {"platformId", 9}}, "invalid_assignment"},
        {{{"categoryId", 6}}, "stale_assignment"}, // deleted
        {{{"platformId", 77}}, "stale_assignment"},
    };
    const qint64 before = tasks();
    // One request id serves for the whole table: were a refusal remembered like a success, the
    // later cases would get the first one's code.
    for (const Case &c : cases) {
        SCOPED_TRACE(writeJson(c.extra).toStdString());
        EXPECT_EQ(screen.callText(u"create"_s, create("r-2", c.extra)), refusal("r-2", c.code));
    }
    EXPECT_EQ(screen.callText(u"create"_s, create("r-2", {{"title", "   "}})),
              uR"({"sessionId":"s-1","requestId":"r-2","created":false,"code":"title_required","message":"Görev başlığı boş olamaz."})"_s);
    EXPECT_EQ(tasks(), before);

    // The platform appears: the same request now runs again and creates the task; null is absent.
    files.execute(u"INSERT INTO creator_platforms (id, name, created_at) VALUES (77, 'Blog', '2025-01-01')"_s);
    files.database().close();
    EXPECT_EQ(screen.callText(u"create"_s, create("r-2", {{"platformId", 77}, {"categoryId", nullptr}, {"plannedDate", nullptr}})),
              uR"({"sessionId":"s-1","requestId":"r-2","created":true})"_s);
    EXPECT_EQ(tasks(), before + 1);
    expectDatabaseClosed();
}

TEST_F(WidgetQuickTaskBridgeTest, OnlyTheLatestSessionIsServedUntilShutdown)
{
    // A blank session id is refused and echoed as it came, blanks included.
    EXPECT_EQ(screen.callText(u"ready"_s, {{"sessionId", "  "}}),
              uR"({"sessionId":"  ","created":false,"code":"invalid_session","message":"Hızlı görev isteği doğrulanamadı."})"_s);
    screen.call(u"ready"_s, {{"sessionId", "s-1"}});
    // The second "ready" displaces s-1, whose calls are stale from here on.
    screen.call(u"ready"_s, {{"sessionId", "s-2"}});
    const QString stale =
        uR"({"sessionId":"s-1","created":false,"code":"stale_session","message":"Bu hızlı görev oturumu artık etkin değil."})"_s;
    EXPECT_EQ(screen.callText(u"options"_s, {{"sessionId", "s-1"}}), stale);
    EXPECT_EQ(screen.callText(u"shutdown"_s, {{"sessionId", "s-1"}}), stale);
    // Answered as invalid_request and not as stale_session, which shows that the stale "shutdown"
    // above left s-2 active. With no request id sent, the answer has none either.
    EXPECT_EQ(screen.callText(u"create"_s, {{"sessionId", "s-2"}}),
              uR"({"sessionId":"s-2","created":false,"code":"invalid_request","message":"Hızlı görev isteği doğrulanamadı."})"_s);
    EXPECT_EQ(screen.callText(u"rename"_s), u"notImplemented: Unknown quick-task method: rename"_s);

    EXPECT_EQ(screen.callText(u"shutdown"_s, {{"sessionId", " s-2 "}}), uR"({"sessionId":"s-2","closed":true})"_s);
    // The handler is gone; started again, the bridge serves no session until the next "ready".
    bridge.start();
    // s-2 was the active session before the shutdown, yet starting again does not bring it back.
    EXPECT_EQ(screen.callText(u"options"_s, {{"sessionId", "s-2"}}),
              uR"({"sessionId":"s-2","created":false,"code":"stale_session","message":"Bu hızlı görev oturumu artık etkin değil."})"_s);
    // With no session active, a "shutdown" without an id is accepted and answers with null.
    EXPECT_EQ(screen.callText(u"shutdown"_s), uR"({"sessionId":null,"closed":true})"_s);
}

TEST_F(WidgetQuickTaskBridgeTest, ADatabaseThatCannotOpenIsAnAnswerAndADiagnosticsEntry)
{
    // A channel of its own keeps the fixture's working bridge out of this test.
    testing::WidgetChannelPeer other{u"other"_s};
    WidgetQuickTaskBridge failing(other.ends.program, {.databaseFactory =
                                                           [] {
                                                               DatabaseSchema schema = DatabaseMigrations::schema();
                                                               // The factory itself succeeds; the error comes only
                                                               // when the database is opened and runs this hook.
                                                               schema.onOpen = [](SqlConnection &) {
                                                                   throw StateError(u"bakım başarısız"_s);
                                                               };
                                                               return std::make_unique<AppDatabase>(schema, false);
                                                           },
                                                       .diagnostics = &diagnostics});
    failing.start();
    EXPECT_EQ(other.callText(u"ready"_s, {{"sessionId", "s-1"}}),
              uR"({"sessionId":"s-1","ready":false,"message":"Orvel verileri açılamadı. Görev eklenmedi."})"_s);
    // The failed "ready" still made s-1 the session, since this call is not refused as stale. Its
    // lists are empty but present, beside the message.
    EXPECT_EQ(other.callText(u"options"_s, {{"sessionId", "s-1"}}),
              uR"({"sessionId":"s-1","categories":[],"platforms":[],"message":"Atamalar yüklenemedi."})"_s);
    // A failure carries a message but no code, unlike the refusals of bad input.
    EXPECT_EQ(other.callText(u"create"_s, {{"sessionId", "s-1"}, {"requestId", "r-1"}, {"title", "x"}}),
              uR"({"sessionId":"s-1","requestId":"r-1","created":false,"message":"Görev eklenemedi. Yeniden deneyin."})"_s);
    const QString log = diagnosticsLog();
    // The entry holds a label, then the error's text on the next line, so the cause is kept here
    // while the screen gets only a general message.
    EXPECT_TRUE(log.contains(u"widget-quick-task-database-bootstrap\nBad state: bakım başarısız"_s)) << log.toStdString();
    EXPECT_TRUE(log.contains(u"widget-quick-task-options\n"_s));
    EXPECT_TRUE(log.contains(u"widget-quick-task-create\n"_s));
}

} // namespace
} // namespace orvel
