/*
 * Checks the push side of the outbox against the payload decoder, using whatever values the real
 * schema lets into a row. Seed statements fill the tables, and each column of row 1 gets a list of
 * probe values. Rounds then write at most one probe per table, claim the outbox, decode what was
 * claimed and look up the stored error of what was not, before putting the original values back.
 * The refusals gathered over all rounds are finally compared with a short list of expected
 * messages. Every round relies on the previous one having restored its rows.
 */
#include "outbox_store_fixture.h"

#include "core/database/sqlite/sql_transaction.h"
#include "core/database/sqlite/sqlite_error.h"
#include "core/utils/json.h"
#include "sync/codec/canonical_payload_decoder.h"
#include "sync/codec/canonical_payload_exception.h"

#include <map>
#include <set>

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;
using std::chrono::seconds;

namespace {

// The single quotes belong to the text: it replaces each %1 in the seed statements as a finished
// SQL literal, not as a bound value.
const char *const kSeededAt = "'2024-03-04T09:00:00.000Z'";

// One row of each synchronised table whose encoder is looser than its decoder, with the rows
// they refer to; foreign keys and CHECK constraints on. Row 1 of each table is the one probed.
const char *const kSeedStatements[] = {
    "INSERT INTO categories (id, name, created_at) VALUES (1, 'İş', %1), (2, 'Sağlam', %1)",
    "INSERT INTO creator_platforms (id, name, created_at) VALUES (1, 'YouTube', %1)",
    "INSERT INTO routines (id, title, created_at, category_id) VALUES (1, 'Kitap oku', %1, 1)",
    "INSERT INTO task_recurrence_series (id, title, frequency, start_date, current_occurrence_date, created_at, "
    "updated_at, category_id) VALUES (1, 'Koşu', 'daily', '2024-03-04', '2024-03-04', %1, %1, 1)",
    "INSERT INTO tasks (id, title, created_at, updated_at, category_id, routine_id, routine_date, planned_date, due_date, "
    "estimated_minutes) VALUES (1, 'Plan', %1, %1, 1, 1, '2024-03-04', '2024-03-04', '2024-03-08', 30)",
    "INSERT INTO tags (id, name, normalized_name, created_at, updated_at) VALUES (1, 'Derin', 'derin', %1, %1)",
    "INSERT INTO task_tag_links (id, task_id, tag_id, created_at, updated_at) VALUES (1, 1, 1, %1, %1)",
    "INSERT INTO task_saved_filters (id, name, criteria_json, created_at, updated_at) "
    "VALUES (1, 'Bu hafta', '{\"priority\":[1]}', %1, %1)",
    "INSERT INTO task_saved_searches (id, name, query, created_at, updated_at) VALUES (1, 'Faturalar', 'fatura', %1, %1)",
    "INSERT INTO task_recurrence_overrides (id, series_id, occurrence_date, scope, operation, created_at, updated_at) "
    "VALUES (1, 1, '2024-03-05', 'single', 'skip', %1, %1)",
    "INSERT INTO task_recurrence_completion_tokens (id, series_id, occurrence_date, completed_at) "
    "VALUES (1, 1, '2024-03-04', %1)",
    "INSERT INTO routine_completion_tokens (id, routine_id, date, completed_at) VALUES (1, 1, '2024-03-04', %1)",
    "INSERT INTO time_entries (id, task_id, started_at, ended_at, duration_seconds) "
    "VALUES (1, 1, %1, '2024-03-04T09:25:00.000Z', 1500)",
    "INSERT INTO routine_time_entries (id, routine_id, started_at, ended_at, duration_seconds) "
    "VALUES (1, 1, %1, '2024-03-04T09:30:00.000Z', 1800)",
    "INSERT INTO category_time_entries (id, category_id, started_at, ended_at, duration_seconds) "
    "VALUES (1, 1, %1, '2024-03-04T09:10:00.000Z', 600)",
    "INSERT INTO platform_time_entries (id, platform_id, started_at, ended_at, duration_seconds) "
    "VALUES (1, 1, %1, '2024-03-04T09:10:00.000Z', 600)",
    "INSERT INTO focus_weekly_goals (id, sync_id, week_start, target_seconds, created_at, updated_at) "
    "VALUES (1, 'focus-week:2024-03-04', '2024-03-04', 3600, %1, %1)",
    "INSERT INTO budget_entries (id, entry_type, title, amount_minor, entry_date, created_at) "
    "VALUES (1, 'expense', 'Market', 12550, '2024-03-04', %1)",
    "INSERT INTO budget_categories (id, name, normalized_name, created_at, updated_at) VALUES (1, 'Gıda', 'gıda', %1, %1)",
    "INSERT INTO budget_subscriptions (id, name, amount_minor, billing_cycle, next_billing_date, created_at) "
    "VALUES (1, 'Müzik', 5999, 'monthly', '2024-04-01', %1)",
    "INSERT INTO creator_platform_goals (id, platform_id, name, period, target_count, created_at, updated_at) "
    "VALUES (1, 1, 'Video', 'weekly', 2, %1, %1)",
    "INSERT INTO creator_platform_goal_progress_events (id, goal_id, period_start, delta, created_at) "
    "VALUES (1, 1, '2024-03-04', 1, %1)",
    "INSERT INTO creator_device_categories (id, name, created_at) VALUES (1, 'Kamera', %1)",
    "INSERT INTO creator_collaboration_statuses (id, name, created_at, updated_at) VALUES (1, 'Görüşülüyor', %1, %1)",
    "INSERT INTO creator_production_stages (id, name, base_status, created_at, updated_at) "
    "VALUES (1, 'Kurgu', 'production', %1, %1)",
    "INSERT INTO creator_collaborations (id, title, created_at, updated_at) VALUES (1, 'Marka', %1, %1)",
    "INSERT INTO creator_devices (id, name, category_id, created_at) VALUES (1, 'A7', 1, %1)",
    "INSERT INTO creator_content_ideas (id, title, created_at) VALUES (1, 'Video fikri', %1)",
    "INSERT INTO creator_idea_tasks (id, idea_id, title, created_at) VALUES (1, 1, 'Çekim', %1)",
    "INSERT INTO creator_time_entries (id, target_type, target_id, idea_id, started_at, ended_at, duration_seconds) "
    "VALUES (1, 'idea', 1, 1, %1, '2024-03-04T09:15:00.000Z', 900)",
    "INSERT INTO creator_workspace_documents (id, sync_id, document_json, created_at) VALUES (1, "
    "'creator-template:ABCDEF01-2345-6789-abcd-ef0123456789', '{\"kind\":\"template\",\"template\":{\"id\":"
    "\"ABCDEF01-2345-6789-abcd-ef0123456789\",\"name\":\"Boş\",\"created_at\":\"2024-05-01T07:00:00Z\","
    "\"updated_at\":\"2024-05-01T07:00:00Z\",\"blocks\":[]}}', %1)",
};

// Values a column may hold: the schema's constraints decide which each column admits.
std::vector<SqlValue> textProbes()
{
    // The round loop takes probes from the back, so a column meets "[1,1]" first and null last.
    // The 9999 instant is well formed but leaves the four-digit years once its offset is applied:
    // 23:59:59 plus 23:59 lands on 10000-01-01 at 23:58:59 UTC.
    return {SqlValue(),
            SqlValue(u""_s),
            SqlValue(u" "_s),
            SqlValue(u"x"_s),
            SqlValue(u"2"_s),
            SqlValue(u"paragraph"_s),
            SqlValue(QString(501, u'a')),
            SqlValue(QString(20001, u'a')),
            SqlValue(u"0000-01-01"_s),
            SqlValue(u" 2024-05-06T08:00:00Z"_s),
            SqlValue(u"0000-01-01T00:00:00.000Z"_s),
            SqlValue(u"9999-12-31T23:59:59.999999-23:59"_s),
            SqlValue(u"[1,1]"_s)};
}
std::vector<SqlValue> numberProbes()
{
    // Used for every column not declared TEXT. SQLite keeps 1.5 as a real even in an INTEGER
    // column unless a constraint stops it. A 2 can also pass as a reference where a second row
    // exists, as in tasks.category_id, since two categories are seeded.
    return {SqlValue(), SqlValue(-1), SqlValue(2), SqlValue(6), SqlValue(1.5)};
}

// One column of a seeded row set to one value.
struct Probe {
    QString table;
    QString column;
    // Read back from the seeded row, so that the round can undo its write exactly.
    SqlValue original;
    SqlValue value;
};

// A probe the schema admitted but the claim left out, with the error stored on its outbox entry.
struct ProbeRefusal {
    QString field; // table.column
    // Text values are kept as they are, so the expected list can match them directly; other values
    // are kept in their debug form.
    QString value;
    QString message;
};

// What the decoder of another device says of the entry's payload; empty when it reads it.
std::string otherDeviceRefusal(const SyncOutboxEntry &entry)
{
    // Only the decoder's own exception counts as a refusal. Anything else, such as a payload that
    // is not JSON, escapes and fails the test.
    try {
        CanonicalPayloadDecoder().decode(entry.entityType(), parseJson(entry.payloadJson()));
    } catch (const CanonicalPayloadDecoderException &error) {
        return error.message().toStdString();
    }
    return {};
}

} // namespace

// Every value the schema lets a local row hold is pushed as a payload the decoder of every
// other device reads, or that row fails alone with the decoder's reason and the others go. In
// some seventy table and column pairs (a blank category name, a year-0 instant, a planned day
// "paragraph") the encoder alone accepts such a value; sent, it stopped every pull of the
// other devices. Each round sets one column of every seeded row and claims them together.
TEST(SqliteSyncRepositoryClaim, SendsOnlyPayloadsItsDecoderReadsWhateverTheSchemaAdmits)
{
    OutboxStoreFixture f;
    // A year-0 start would have the daily focus sums walk every day since; they are not pushed.
    f.db.execute(u"INSERT INTO focus_daily_rollup_deferral (id) VALUES (1)"_s);
    // Comes before the seeding, because the inserts below have to queue themselves: nothing in
    // this test queues the seeded rows by hand.
    f.db.bindAccount();
    std::map<QString, QString> syncIds; // by seeded table
    std::map<QString, std::vector<Probe>> probes;
    for (const char *statement : kSeedStatements) {
        const QString sql = QString::fromUtf8(statement).arg(QString::fromLatin1(kSeededAt));
        f.db.execute(sql);
        // The third word of the statement is the table name: "INSERT INTO tags (id, ..." gives
        // "tags". A new seed statement must therefore start with INSERT INTO and single spaces,
        // and must create a row with id 1.
        const QString table = sql.section(u' ', 2, 2);
        const SqlRow row = f.db.query(u"SELECT * FROM "_s + table + u" WHERE id = 1"_s).front();
        syncIds[table] = row.text(u"sync_id"_s);
        for (const auto &[column, original] : row.entries()) {
            // These two identify the row. The updates find it by id, and the sent entries are
            // matched by sync id, so changing either would lose track of it.
            if (column == u"id"_s || column == u"sync_id"_s)
                continue;
            const bool text =
                f.db.value(u"SELECT type FROM pragma_table_info(?) WHERE name = ?"_s, {table, column}) == SqlValue(u"TEXT"_s);
            // A TEXT column gets 13 probes and any other column 5, all kept in one list per table.
            for (const SqlValue &value : text ? textProbes() : numberProbes())
                probes[table].push_back({table, column, original, value});
        }
    }
    // The rows as seeded push whole and read back: nothing healthy is refused.
    std::set<QString> seededTypes;
    // A single claim has to take everything queued, so the limit of 1000 must stay above the
    // number of seeded rows.
    for (const SyncOutboxEntry &entry : f.store.claim(1000, seconds(300)).entries) {
        SCOPED_TRACE(entry.entityType().toStdString());
        EXPECT_EQ(otherDeviceRefusal(entry), "");
        seededTypes.insert(entry.entityType());
    }
    // One entity type per seeded table: a table whose insert queued nothing, or whose row was
    // refused, makes the counts differ.
    EXPECT_EQ(seededTypes.size(), syncIds.size());
    EXPECT_EQ(f.db.count(u"SELECT COUNT(*) FROM sync_outbox WHERE state = 'failed'"_s), 0);
    // Category 2 is never probed, since all probe updates go to id 1. It stands for the good entry
    // that must still go out beside refused ones.
    const QString healthy = f.syncIdOf(u"categories"_s, 2);

    std::vector<ProbeRefusal> refusals;
    int admitted = 0;
    // Each round's writes in one transaction: a value the schema refuses fails its statement alone.
    const auto inOneTransaction = [&](const std::function<void(SqlConnection &)> &write) {
        f.db.database().exclusive([&](SqlConnection &db) {
            SqlTransaction transaction(db, SqlTransactionMode::immediate);
            write(db);
            transaction.commit();
        });
    };
    // A round holds at most one probe per table, so there are as many rounds as the table with the
    // most usable probes needs, plus an empty one that ends the loop.
    for (;;) {
        std::vector<Probe> round;
        inOneTransaction([&](SqlConnection &db) {
            // Clears the claimed and failed entries of the last round and those queued by its
            // restoring updates. Otherwise the check below could take an old entry for one queued
            // by the new value.
            db.execute(u"DELETE FROM sync_outbox"_s);
            for (auto &[table, pending] : probes) {
                while (!pending.empty()) {
                    Probe probe = pending.back();
                    // Removed before it is tried, so a value the schema refuses is not met again
                    // and the loop comes to an end.
                    pending.pop_back();
                    try {
                        db.execute(u"UPDATE "_s + table + u" SET "_s + probe.column + u" = ? WHERE id = 1"_s,
                                   {probe.value});
                    } catch (const SqliteError &) {
                        continue; // the schema refuses the value itself
                    }
                    // A value equal to the stored one queues nothing.
                    if (db.query(u"SELECT 1 FROM sync_outbox WHERE entity_type = ?"_s, {table}).empty())
                        continue;
                    round.push_back(std::move(probe));
                    // Stopping at the first usable value leaves just one changed column in the
                    // row, so a refusal can be put down to that column.
                    break;
                }
            }
        });
        if (round.empty())
            break;
        admitted += int(round.size());
        // Queued by hand because no update touches this row during the round.
        f.queue(u"categories"_s, healthy);
        std::set<std::pair<QString, QString>> sent;
        for (const SyncOutboxEntry &entry : f.store.claim(1000, seconds(300)).entries) {
            SCOPED_TRACE((entry.entityType() + u'/' + entry.entityKey()).toStdString());
            EXPECT_EQ(otherDeviceRefusal(entry), "");
            sent.insert({entry.entityType(), entry.entityKey()});
        }
        EXPECT_TRUE(sent.contains({u"categories"_s, healthy}));
        inOneTransaction([&](SqlConnection &db) {
            for (const Probe &probe : round) {
                const QString field = probe.table + u'.' + probe.column;
                SCOPED_TRACE((field + u" = "_s + probe.value.debugText().left(40)).toStdString());
                // Being sent and being refused are both valid outcomes. A row that was not sent
                // must have left exactly one failed entry, so an entry that vanishes without a
                // reason is caught.
                if (!sent.contains({probe.table, syncIds[probe.table]})) {
                    const std::vector<SqlRow> failed = db.query(
                        u"SELECT last_error FROM sync_outbox WHERE entity_type = ? AND state = 'failed'"_s, {probe.table});
                    EXPECT_EQ(failed.size(), 1u);
                    // The expectation above does not stop the test, so front() needs its own guard
                    // against an empty result.
                    if (!failed.empty())
                        refusals.push_back({field, probe.value.isText() ? probe.value.toText() : probe.value.debugText(),
                                            failed.front().text(u"last_error"_s)});
                }
                // Follows the lookup of the error, because this write to the same row can change
                // its outbox entry. Without it, the next round would test two changed columns at
                // once.
                db.execute(u"UPDATE "_s + probe.table + u" SET "_s + probe.column + u" = ? WHERE id = 1"_s,
                           {probe.original});
            }
        });
    }
    f.db.execute(u"DELETE FROM sync_outbox"_s);
    // Among them, the values the others' decoders refused, each now refused here in its words.
    const struct {
        // Written as table.column, the form in which the rounds store a refusal. The value must be
        // one of the text probes, or no refusal can match.
        const char *field;
        QString value;
        QString message;
    } reported[] = {
        {"categories.name", u" "_s, u"categories.name boş veya yalnızca boşluk olamaz."_s},
        {"tasks.status_before_archive", u"2"_s, u"tasks.status_before_archive desteklenmeyen durum: 2."_s},
        {"tasks.planned_date", u"paragraph"_s, u"tasks.planned_date YYYY-MM-DD biçiminde olmalı."_s},
        {"routine_completion_tokens.date", u"x"_s, u"routine_completion_tokens.date YYYY-MM-DD biçiminde olmalı."_s},
        {"tags.created_at", u"0000-01-01T00:00:00.000Z"_s, u"tags.created_at geçerli değil."_s},
        {"budget_entries.created_at", u"9999-12-31T23:59:59.999999-23:59"_s,
         u"budget_entries.created_at ISO 8601 tarih-saat ve açık UTC offset içermeli."_s},
    };
    for (const auto &r : reported) {
        SCOPED_TRACE(r.field);
        const auto found = std::ranges::find_if(refusals, [&](const ProbeRefusal &refusal) {
            return refusal.field == QString::fromLatin1(r.field) && refusal.value == r.value;
        });
        // Fatal, because the next line dereferences the iterator. One missing refusal thus ends
        // the test before the remaining cases are compared.
        ASSERT_NE(found, refusals.end());
        // Compares the full wording, so rephrasing a decoder message means changing it here as
        // well.
        EXPECT_EQ(found->message.toStdString(), r.message.toStdString());
    }
    std::map<QString, int> byField;
    for (const ProbeRefusal &refusal : refusals)
        ++byField[refusal.field];
    // Printed for information only; no expectation depends on these totals. The first number
    // counts every probe that was claimed or refused, and the second only the refused ones.
    std::printf("%d admitted values, %zu refused in %zu fields\n", admitted, refusals.size(), byField.size());
}
