/*
 * Covers time records that may not be edited once stored. The first two tests call the comparison
 * helpers directly: one decides whether a stored time may take the form of an incoming one, the
 * other whether two column values are equal. The last test sends the same entry through the apply
 * store several times and follows it from precise to millisecond form, then to two refused changes
 * that must not hold up the rest of their page.
 */
#include "apply_store_fixture.h"
#include "sync/apply/immutable_time_rows.h"

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;

TEST(ImmutableTimeRows, OnlyMillisecondReductionsConverge)
{
    // A stored .123456 may become .123, but .124 is neither its cut nor its rounded form. A stored
    // .999600 may be cut to .999 or rounded up to the next second, unless that second starts a new
    // minute: 10:00:59.999600 does not become 10:01:00.000. The exact half .123500 accepts both
    // .123 and .124. Offsets are compared as moments, so 12:00:05+02:00 equals 10:00:05Z, and text
    // that is not a time never converges.
    struct Case {
        QString stored;
        QString incoming;
        bool converges;
    } cases[] = {
        {u"2024-03-04T10:00:05.123456Z"_s, u"2024-03-04T10:00:05.123Z"_s, true},
        {u"2024-03-04T10:00:05.123456Z"_s, u"2024-03-04T10:00:05.124Z"_s, false},
        {u"2024-03-04T10:00:05.999600Z"_s, u"2024-03-04T10:00:06.000Z"_s, true},
        {u"2024-03-04T10:00:05.999600Z"_s, u"2024-03-04T10:00:05.999Z"_s, true},
        {u"2024-03-04T10:00:59.999600Z"_s, u"2024-03-04T10:00:59.999Z"_s, true},
        {u"2024-03-04T10:00:59.999600Z"_s, u"2024-03-04T10:01:00.000Z"_s, false},
        {u"2024-03-04T10:00:05.999Z"_s, u"2024-03-04T10:00:06.000Z"_s, true},
        {u"2024-03-04T10:00:06.000Z"_s, u"2024-03-04T10:00:05.999Z"_s, true},
        {u"2024-03-04T10:00:59.999Z"_s, u"2024-03-04T10:01:00.000Z"_s, false},
        {u"2024-03-04T10:00:05.123Z"_s, u"2024-03-04T10:00:05.124Z"_s, false},
        {u"2024-03-04T10:00:05.123500Z"_s, u"2024-03-04T10:00:05.123Z"_s, true},
        {u"2024-03-04T10:00:05.123500Z"_s, u"2024-03-04T10:00:05.124Z"_s, true},
        {u"2024-03-04T12:00:05.000000+02:00"_s, u"2024-03-04T10:00:05Z"_s, true},
        {u"not a time"_s, u"2024-03-04T10:00:05Z"_s, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(immutable_time_rows::timestampCanConvergeToCanonical(c.stored, c.incoming), c.converges)
            << c.stored.toStdString() << " -> " << c.incoming.toStdString();
}

TEST(ImmutableTimeRows, AttributionsCompareAsJsonValues)
{
    using immutable_time_rows::valueEquals;
    const QString column = u"platform_attributions"_s;
    EXPECT_TRUE(valueEquals(column, u"[{\"platformId\":1,\"priority\":2}]"_s, u"[{\"priority\":2.0,\"platformId\":1}]"_s));
    EXPECT_FALSE(valueEquals(column, u"[{\"platformId\":1}]"_s, u"[{\"platformId\":2}]"_s));
    // Neither "[{" nor "[{}" is complete JSON, so there are no values to compare, and two
    // different texts count as unequal.
    EXPECT_FALSE(valueEquals(column, u"[{"_s, u"[{"_s.append(u'}')));
    // In an ordinary column the integer 5 and the real 5.0 are the same number, so a change of SQL
    // type alone is no difference.
    EXPECT_TRUE(valueEquals(u"duration_seconds"_s, 5, 5.0));
    EXPECT_FALSE(valueEquals(u"note"_s, u"a"_s, u"b"_s));
}

TEST(ImmutableTimeRows, AStoredRecordConvergesOrIsSetAsideWhileThePageGoesOn)
{
    ApplyStoreFixture f;
    // The entry refers to a task by sync id, so that task has to exist locally before the first
    // page.
    const QString task = f.localTask(u"Odak"_s);
    const QString stored = u"2024-03-04T09:00:05.123456Z"_s;
    f.apply.applyPage(ApplyStoreFixture::page(
        {ApplyStoreFixture::upsert(u"time_entries"_s, ApplyStoreFixture::timeEntryPayload(u"te-1"_s, task, stored), 1)}));
    EXPECT_EQ(f.db.value(u"SELECT started_at FROM time_entries WHERE sync_id = 'te-1'"_s), SqlValue(stored));

    // The same moment again writes nothing; the millisecond form replaces the precise one.
    EXPECT_EQ(f.db.rowsWrittenBy([&] {
        // 11:00:05.123456+02:00 is the stored 09:00:05.123456Z in another zone. All six counted
        // writes are the store's own bookkeeping; a seventh would mean that the entry had been
        // rewritten.
        f.apply.applyPage(ApplyStoreFixture::page({ApplyStoreFixture::upsert(
            u"time_entries"_s, ApplyStoreFixture::timeEntryPayload(u"te-1"_s, task, u"2024-03-04T11:00:05.123456+02:00"_s), 2)}));
    }), 6); // the staged header and item, the suspended and restored account, the emptied staging
    f.apply.applyPage(ApplyStoreFixture::page({ApplyStoreFixture::upsert(
        u"time_entries"_s, ApplyStoreFixture::timeEntryPayload(u"te-1"_s, task, u"2024-03-04T09:00:05.123Z"_s), 3)}));
    EXPECT_EQ(f.db.value(u"SELECT started_at FROM time_entries WHERE sync_id = 'te-1'"_s),
              SqlValue(u"2024-03-04T09:00:05.123Z"_s));

    // By now the stored time is the millisecond form .123, so .124 is a different moment and no
    // longer a rounding of it.
    const SyncChange differing = ApplyStoreFixture::upsert(
        u"time_entries"_s, ApplyStoreFixture::timeEntryPayload(u"te-1"_s, task, u"2024-03-04T09:00:05.124Z"_s), 4);
    // Here the time is equal and the duration alone differs, 1501 against the stored 1500.
    const SyncChange longer = ApplyStoreFixture::upsert(
        u"time_entries"_s, ApplyStoreFixture::timeEntryPayload(u"te-1"_s, task, u"2024-03-04T09:00:05.123Z"_s, 1501), 5);
    // An unrelated change placed last shows that the two refusals before it do not stop the page.
    const SyncChange category = ApplyStoreFixture::upsert(u"categories"_s, ApplyStoreFixture::categoryPayload(u"r:cat"_s), 6);
    const SyncApplyResult result = f.apply.applyPage(ApplyStoreFixture::page({differing, longer, category}));

    EXPECT_EQ(result.setAsideCount, 2);
    EXPECT_EQ(result.appliedCount, 1);
    // The refused changes left their table as it was, so time entries are not reported as touched.
    EXPECT_EQ(result.touchedEntityTypes, QSet<QString>{u"categories"_s});
    // The cursor passes the refused events 4 and 5 as well, so they do not hold back the pull.
    EXPECT_EQ(f.apply.currentCursor(), 6);
    EXPECT_EQ(f.db.value(u"SELECT started_at || '|' || duration_seconds FROM time_entries WHERE sync_id = 'te-1'"_s),
              SqlValue(u"2024-03-04T09:00:05.123Z|1500"_s));
    // Each refused change is kept whole with its reason.
    const std::vector<SqlRow> setAside =
        f.db.query(u"SELECT value FROM app_settings WHERE key LIKE 'sync.set-aside-change.v1.%' ORDER BY key"_s);
    ASSERT_EQ(setAside.size(), 2u);
    for (const SqlRow &row : setAside) {
        const Json kept = parseJson(row.text(u"value"_s));
        EXPECT_EQ(kept.at("reason"), "SyncApplyException: time_entries/te-1 değiştirilemez kronometre geçmişiyle çakışıyor.");
        const SyncChange back = syncChangeFromJson(kept.at("change"));
        // Rows come back ordered by settings key, which need not be the order of arrival, so
        // either change is accepted. The comparison with the rebuilt change shows that nothing was
        // lost in the stored JSON.
        EXPECT_TRUE(back == differing || back == longer);
    }
}
