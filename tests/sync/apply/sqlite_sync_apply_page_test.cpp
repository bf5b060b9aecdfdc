/*
 * Feeds whole pull pages to the apply repository and checks the result, the stored cursor, the
 * staging tables and the outbox. A page that passes its checks is staged in sync_inbox_page and
 * sync_inbox_items, then applied. If a relation can't be resolved, the page stays staged and the
 * cursor stays put until the same page is applied again or resumePendingPage succeeds. Changes
 * that can't be decoded are set aside in app_settings when their page is applied, and the rest
 * goes on. Tests that add the missing category by hand empty the outbox before they go on.
 */
#include "apply_store_fixture.h"
#include "../codec/golden_payloads.h"
#include "data/repositories/sql_id_chunks.h"
#include "sync/apply/inbound_page_checks.h"

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;

// The child comes at event 4, ahead of its parent at 5 and its category at 6. All three must be
// applied, so the order of events within a page may not decide whether a relation resolves.
TEST(SqliteSyncApplyPage, AChildBeforeItsParentsIsAppliedWholeWithoutEchoes)
{
    ApplyStoreFixture f;
    const SyncApplyResult result = f.apply.applyPage(ApplyStoreFixture::page({
        ApplyStoreFixture::upsert(u"tasks"_s, ApplyStoreFixture::taskPayload(u"r:child"_s, u"Alt"_s, u"r:parent"_s, u"r:cat"_s), 4),
        ApplyStoreFixture::upsert(u"tasks"_s, ApplyStoreFixture::taskPayload(u"r:parent"_s, u"Üst"_s), 5),
        ApplyStoreFixture::upsert(u"categories"_s, ApplyStoreFixture::categoryPayload(u"r:cat"_s), 6),
    }));

    EXPECT_EQ(result.cursor, 6);
    EXPECT_EQ(result.appliedCount, 3);
    EXPECT_EQ(result.touchedEntityTypes, (QSet<QString>{u"tasks"_s, u"categories"_s}));
    // The cursor is stored as text, '6', while currentCursor() gives it back as a number.
    EXPECT_EQ(f.serverCursor(), SqlValue(u"6"_s));
    // Row counts can't be negative, so a sum of 0 means that both staging tables are empty.
    EXPECT_EQ(f.rows(u"sync_inbox_page"_s) + f.rows(u"sync_inbox_items"_s), 0);
    EXPECT_EQ(f.rows(u"sync_outbox"_s), 0);
    EXPECT_EQ(f.db.value(u"SELECT account_id FROM sync_metadata"_s), SqlValue(u"account-1"_s));
    const SqlRow child = f.db.query(u"SELECT * FROM tasks WHERE sync_id = 'r:child'"_s).front();
    // The payload names its parent and category by sync id; the stored row must hold their local
    // ids.
    EXPECT_EQ(child.value(u"parent_id"_s), SqlValue(f.taskId(u"r:parent"_s)));
    EXPECT_EQ(child.value(u"category_id"_s), f.db.value(u"SELECT id FROM categories WHERE sync_id = 'r:cat'"_s));
    EXPECT_EQ(child.text(u"created_at"_s), kChangedAt);
    EXPECT_EQ(f.apply.currentCursor(), 6);
}

TEST(SqliteSyncApplyPage, AMissingParentLeavesThePageWaitingUntilItResolves)
{
    // The task names category r:cat, which neither the page nor the store has. The apply is
    // refused, and the page must survive that refusal in staging.
    ApplyStoreFixture f;
    const SyncPullResult page =
        ApplyStoreFixture::page({ApplyStoreFixture::upsert(u"tasks"_s, ApplyStoreFixture::taskPayload(u"r:t"_s, u"Plan"_s, {}, u"r:cat"_s), 3)});

    EXPECT_EQ(ApplyStoreFixture::refusal([&] { f.apply.applyPage(page); }),
              u"SyncApplyException: Pull ilişkileri çözülemedi: tasks/r:t"_s);
    // State, attempt count and waiting list are joined into one text, so a mismatch shows all
    // three together.
    const SqlRow header = f.db.query(u"SELECT * FROM sync_inbox_page"_s).front();
    EXPECT_EQ(header.text(u"state"_s) + u'|' + QString::number(header.integer(u"attempt_count"_s)) + u'|'
                  + header.text(u"waiting_dependencies_json"_s),
              u"waiting_dependency|1|[\"tasks/r:t\"]"_s);
    EXPECT_EQ(header.text(u"last_error"_s), u"SyncApplyException: Pull ilişkileri çözülemedi: tasks/r:t"_s);
    // The failed apply leaves the page in staging but no task row, and the cursor stays at 0;
    // moving it would lose the change for good.
    EXPECT_EQ(f.apply.currentCursor(), 0);
    EXPECT_EQ(f.rows(u"tasks"_s), 0);
    EXPECT_EQ(f.db.value(u"SELECT account_id FROM sync_metadata"_s), SqlValue(u"account-1"_s));

    // The category arrives by another road; the staged page then resumes on its own.
    f.db.execute(u"INSERT INTO categories (sync_id, name, created_at) VALUES ('r:cat', 'İş', ?)"_s, {kChangedAt});
    f.clearOutbox();
    const std::optional<SyncApplyResult> resumed = f.apply.resumePendingPage();
    ASSERT_TRUE(resumed);
    // With the category present, the staged task applies without being pulled again, and the
    // cursor moves to its event, 3.
    EXPECT_EQ(resumed->appliedCount, 1);
    EXPECT_EQ(f.apply.currentCursor(), 3);
    // The finished page has left staging, so a second resume finds nothing and returns an empty
    // optional.
    EXPECT_FALSE(f.apply.resumePendingPage());
}

TEST(SqliteSyncApplyPage, APageLongerThanOneStagingStatementWaitsWholeAndResumesWhole)
{
    ApplyStoreFixture f;
    // One change more than a staging statement holds (nine values a change); the first waits
    // for its category, so the whole page stays staged.
    const int count = int(kSqlRowSliceValues / 9) + 1;
    std::vector<SyncChange> changes;
    for (int i = 0; i < count; ++i)
        changes.push_back(ApplyStoreFixture::upsert(
            u"tasks"_s,
            ApplyStoreFixture::taskPayload(u"r:t%1"_s.arg(i), u"Görev %1"_s.arg(i), {},
                                           i == 0 ? std::optional<QString>(u"r:cat"_s) : std::nullopt),
            10 + i));
    // The refusal just has to happen here; its wording is checked in the test for a missing
    // parent.
    EXPECT_FALSE(ApplyStoreFixture::refusal([&] { f.apply.applyPage(ApplyStoreFixture::page(changes)); }).isEmpty());

    // Event ids start at 10 and rise by one, so sorting by them lines up row i with change i.
    const std::vector<SqlRow> staged =
        f.db.query(u"SELECT server_event_id, sync_id, payload_json FROM sync_inbox_items ORDER BY server_event_id"_s);
    ASSERT_EQ(staged.size(), std::size_t(count));
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(staged[std::size_t(i)].integer(u"server_event_id"_s), 10 + i);
        EXPECT_EQ(staged[std::size_t(i)].text(u"sync_id"_s), u"r:t%1"_s.arg(i));
        // Payloads are staged as canonical JSON, so the expected text has to come from
        // writeCanonicalJson as well.
        EXPECT_EQ(staged[std::size_t(i)].text(u"payload_json"_s), writeCanonicalJson(changes[std::size_t(i)].payload));
    }

    f.db.execute(u"INSERT INTO categories (sync_id, name, created_at) VALUES ('r:cat', 'İş', ?)"_s, {kChangedAt});
    f.clearOutbox();
    const std::optional<SyncApplyResult> resumed = f.apply.resumePendingPage();
    ASSERT_TRUE(resumed);
    EXPECT_EQ(resumed->appliedCount, count);
    EXPECT_EQ(f.rows(u"tasks"_s), count);
    // The last change, at index count - 1, is the one that did not fit in the first staging
    // statement. Its title shows that the rows of the second statement were applied too.
    EXPECT_EQ(f.db.value(u"SELECT title FROM tasks WHERE sync_id = ?"_s, {u"r:t%1"_s.arg(count - 1)}),
              SqlValue(u"Görev %1"_s.arg(count - 1)));
    EXPECT_EQ(f.rows(u"sync_inbox_page"_s) + f.rows(u"sync_inbox_items"_s), 0);
}

TEST(SqliteSyncApplyPage, RefusedPagesStageNothing)
{
    const Json category = ApplyStoreFixture::categoryPayload(u"r:cat"_s);
    // The page lists its schema, its changes, a flag and the next cursor, in that order, and each
    // case breaks one rule. For example, a last event 7 with a next cursor of 9 is refused with "7
    // != 9".
    struct Case {
        const char *name;
        SyncPullResult page;
        QString error;
    } cases[] = {
        {"repeated event id",
         {1, {ApplyStoreFixture::upsert(u"categories"_s, category, 5), ApplyStoreFixture::removal(u"tags"_s, u"g"_s, 5)}, false, 5},
         u"SyncApplyException: Pull olayları kesin artan sırada olmalı: 5."_s},
        {"cursor past the last event",
         {1, {ApplyStoreFixture::upsert(u"categories"_s, category, 7)}, false, 9},
         u"SyncApplyException: next_cursor son olay kimliğiyle eşleşmiyor: 7 != 9."_s},
        {"schema", {2, {}, false, 0}, u"SyncApplyException: Desteklenmeyen pull şeması: 2."_s},
        {"unknown entity",
         {1, {ApplyStoreFixture::removal(u"widgets"_s, u"w"_s, 1)}, false, 1},
         u"SyncApplyException: Desteklenmeyen Sync varlığı: widgets."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The store is new for each case, so rows staged by one page can't be mistaken for those
        // of another.
        ApplyStoreFixture f;
        const QString error = ApplyStoreFixture::refusal([&] { f.apply.applyPage(c.page); });
        // The prefix alone is compared, which leaves the message free to go on after it.
        EXPECT_TRUE(error.startsWith(c.error)) << error.toStdString();
        EXPECT_EQ(f.rows(u"sync_inbox_page"_s) + f.rows(u"sync_inbox_items"_s), 0);
    }
}

namespace {

// The changes set aside and their reasons, by the key they are kept under.
std::map<QString, std::pair<SyncChange, QString>> setAsideChanges(ApplyStoreFixture &f)
{
    std::map<QString, std::pair<SyncChange, QString>> kept;
    for (const SqlRow &row :
         f.db.query(u"SELECT key, value FROM app_settings WHERE key LIKE 'sync.set-aside-change.v1.%'"_s)) {
        // The setting's value is a JSON record with the change under "change" and the refusal's
        // text under "reason". A record lacking either makes at() throw, which fails the test.
        const Json record = parseJson(row.text(u"value"_s));
        kept.emplace(row.text(u"key"_s),
                     std::pair(syncChangeFromJson(record.at("change")), jsonText(record.at("reason").get<std::string>())));
    }
    return kept;
}

} // namespace

// A change whose payload this device cannot read (another build encoded what the decoder
// refuses, or the payload names another entity) is set aside where refused changes are kept,
// and the page's other changes and its cursor go on: before, it failed the page at every pull.
TEST(SqliteSyncApplyPage, AChangeItCannotDecodeIsSetAsideAndThePageGoesOn)
{
    ApplyStoreFixture f;
    // A name made of a single blank is what the decoder refuses in this change.
    const SyncChange blank =
        ApplyStoreFixture::upsert(u"categories"_s, ApplyStoreFixture::categoryPayload(u"r:blank"_s, u" "_s), 4);
    SyncChange another = ApplyStoreFixture::upsert(u"categories"_s, ApplyStoreFixture::categoryPayload(u"r:other"_s), 5);
    // The envelope now claims r:claimed while the payload still says r:other. Both envelope fields
    // are changed together, so the mismatch lies between envelope and payload and not within the
    // envelope.
    another.syncId = another.entityKey = u"r:claimed"_s;
    const SyncChange home =
        ApplyStoreFixture::upsert(u"categories"_s, ApplyStoreFixture::categoryPayload(u"r:ev"_s, u"Ev"_s), 6);
    // The task depends on the category at event 6, which shows that relations still resolve around
    // the two changes taken out.
    const SyncChange task =
        ApplyStoreFixture::upsert(u"tasks"_s, ApplyStoreFixture::taskPayload(u"r:t"_s, u"Plan"_s, {}, u"r:ev"_s), 7);

    const SyncApplyResult result = f.apply.applyPage(ApplyStoreFixture::page({blank, another, home, task}));
    // Four changes come in: two are applied and two set aside. The cursor still reaches 7, the
    // last event, so the unreadable ones are not pulled again.
    EXPECT_EQ(result, (SyncApplyResult{.cursor = 7,
                                       .appliedCount = 2,
                                       .setAsideCount = 2,
                                       .touchedEntityTypes = {u"categories"_s, u"tasks"_s}}));
    EXPECT_EQ(f.apply.currentCursor(), 7);
    EXPECT_EQ(f.rows(u"sync_inbox_page"_s) + f.rows(u"sync_inbox_items"_s), 0);
    EXPECT_EQ(f.db.value(u"SELECT group_concat(sync_id, ',') FROM categories"_s), SqlValue(u"r:ev"_s));
    EXPECT_EQ(f.rows(u"sync_outbox"_s), 0);
    std::vector<std::pair<SyncChange, QString>> kept;
    for (auto &[key, change] : setAsideChanges(f))
        kept.push_back(change);
    ASSERT_EQ(kept.size(), 2u);
    // The map is ordered by settings key, which need not follow the events. Sorting by event id
    // puts the blank name (4) first and the mismatched one (5) second.
    std::ranges::sort(kept, {}, [](const auto &entry) { return entry.first.serverEventId; });
    // The whole change must come back from the settings as it arrived, payload included, or it
    // could not be looked at again later.
    EXPECT_EQ(kept[0].first, blank);
    EXPECT_EQ(kept[0].second.toStdString(), "SyncApplyException: categories/r:blank snapshot payload geçersiz: "
                                            "categories.name boş veya yalnızca boşluk olamaz.");
    EXPECT_EQ(kept[1].first, another);
    EXPECT_EQ(kept[1].second.toStdString(), "SyncApplyException: categories/r:claimed payload sync_id ile eşleşmiyor.");
}

// Staged with the page, the unreadable change is what the page is when it is pulled again and
// when it resumes; it is set aside with the apply that takes the page, not before.
TEST(SqliteSyncApplyPage, AnUnreadableChangeStagesWithItsPageAndIsSetAsideWhenThePageIsApplied)
{
    ApplyStoreFixture f;
    // Event 3 can't be decoded and event 4 waits for a missing category, so one page holds both
    // kinds of trouble.
    const SyncPullResult page = ApplyStoreFixture::page(
        {ApplyStoreFixture::upsert(u"categories"_s, ApplyStoreFixture::categoryPayload(u"r:blank"_s, u" "_s), 3),
         ApplyStoreFixture::upsert(u"tasks"_s, ApplyStoreFixture::taskPayload(u"r:t"_s, u"Plan"_s, {}, u"r:cat"_s), 4)});
    const QString waiting = u"SyncApplyException: Pull ilişkileri çözülemedi: tasks/r:t"_s;
    EXPECT_EQ(ApplyStoreFixture::refusal([&] { f.apply.applyPage(page); }), waiting);
    // Both changes are staged, the unreadable one included, and nothing is set aside while the
    // page waits.
    EXPECT_EQ(f.rows(u"sync_inbox_items"_s), 2);
    EXPECT_TRUE(setAsideChanges(f).empty());
    // Applying the page again must give the same waiting error. A mismatch error here would mean
    // that the unreadable change was compared differently from how it was staged.
    EXPECT_EQ(ApplyStoreFixture::refusal([&] { f.apply.applyPage(page); }), waiting);

    f.db.execute(u"INSERT INTO categories (sync_id, name, created_at) VALUES ('r:cat', 'İş', ?)"_s, {kChangedAt});
    f.clearOutbox();
    const std::optional<SyncApplyResult> resumed = f.apply.resumePendingPage();
    ASSERT_TRUE(resumed);
    EXPECT_EQ(resumed->appliedCount, 1);
    EXPECT_EQ(resumed->setAsideCount, 1);
    // The cursor passes both events, 3 and 4, although just one of them was applied.
    EXPECT_EQ(f.apply.currentCursor(), 4);
    const auto kept = setAsideChanges(f);
    ASSERT_EQ(kept.size(), 1u);
    const SyncChange &unreadable = kept.begin()->second.first;
    EXPECT_EQ(unreadable.syncId + u'@' + QString::number(unreadable.serverEventId), u"r:blank@3"_s);
    // The payload went through staging and then through the settings, so both sides are written
    // canonically before they are compared.
    EXPECT_EQ(writeCanonicalJson(unreadable.payload), writeCanonicalJson(page.changes.front().payload));
    EXPECT_EQ(f.rows(u"sync_inbox_page"_s) + f.rows(u"sync_inbox_items"_s), 0);
}

TEST(SqliteSyncApplyPage, APageStagedAgainMustBeTheSamePage)
{
    ApplyStoreFixture f;
    SyncChange task = ApplyStoreFixture::upsert(u"tasks"_s, ApplyStoreFixture::taskPayload(u"r:t"_s, u"Plan"_s, {}, u"r:cat"_s), 3);
    EXPECT_FALSE(ApplyStoreFixture::refusal([&] { f.apply.applyPage(ApplyStoreFixture::page({task})); }).isEmpty());

    SyncChange later = task;
    // One microsecond of difference in the change time is enough to make it another page, which is
    // refused while the first one waits.
    later.clientChangedAt = task.clientChangedAt.addMicroseconds(1);
    EXPECT_EQ(ApplyStoreFixture::refusal([&] { f.apply.applyPage(ApplyStoreFixture::page({later})); }),
              u"SyncApplyException: Bekleyen Sync sayfası yeni sunucu sayfasıyla eşleşmiyor."_s);

    // The same change with its payload keys in another order is the staged page.
    SyncChange reordered = task;
    reordered.payload = Json::object();
    // Walking the keys backwards inserts them in reverse order without changing a value.
    for (auto it = task.payload.rbegin(); it != task.payload.rend(); ++it)
        reordered.payload[it.key()] = it.value();
    // Guards the test itself: if both texts were equal, the reordering would have had no effect
    // and the check below would prove nothing.
    ASSERT_NE(writeJson(reordered.payload), writeJson(task.payload));
    f.db.execute(u"INSERT INTO categories (sync_id, name, created_at) VALUES ('r:cat', 'İş', ?)"_s, {kChangedAt});
    f.clearOutbox();
    // Applying the matching page finishes the waiting one, just as resumePendingPage would.
    EXPECT_EQ(f.apply.applyPage(ApplyStoreFixture::page({reordered})).appliedCount, 1);
    EXPECT_EQ(f.apply.currentCursor(), 3);
}

TEST(SqliteSyncApplyPage, AnEmptyPageMovesTheCursorAndEveryDecodedClassIsWritten)
{
    ApplyStoreFixture f;
    // Without changes there is no last event to match, so the cursor moves to the value the page
    // gives, 12.
    EXPECT_EQ(f.apply.applyPage(ApplyStoreFixture::page({}, 12)), (SyncApplyResult{.cursor = 12, .touchedEntityTypes = {}}));
    EXPECT_EQ(f.apply.currentCursor(), 12);

    // Every golden payload without references decodes to a class that has its writer.
    std::vector<SyncChange> changes;
    QSet<QString> types;
    for (const char *name : {"budget category", "platform"}) {
        const GoldenPayload &golden = goldenPayload(name);
        // The size is read before the push, so the ids run 13 and 14, just past the cursor of 12
        // left by the empty page.
        changes.push_back(ApplyStoreFixture::upsert(golden.entityType, parseJson(QString::fromUtf8(golden.payload)),
                                                    13 + qint64(changes.size())));
        types.insert(golden.entityType);
    }
    const SyncApplyResult result = f.apply.applyPage(ApplyStoreFixture::page(changes));
    EXPECT_EQ(result.appliedCount, 2);
    EXPECT_EQ(result.touchedEntityTypes, types);
    EXPECT_EQ(f.rows(u"budget_categories"_s) + f.rows(u"creator_platforms"_s), 2);
}

TEST(SqliteSyncApplyPage, CursorTextsAndAnOldStoreAreRefused)
{
    ApplyStoreFixture f;
    // '-1' is a number but negative, and 'abc' is no number; both are refused with the stored text
    // in the message. NULL, tried below, is accepted and reads as 0.
    for (const QString &stored : {u"-1"_s, u"abc"_s}) {
        f.db.execute(u"UPDATE sync_metadata SET server_cursor = ?"_s, {stored});
        EXPECT_EQ(ApplyStoreFixture::refusal([&] { f.apply.currentCursor(); }),
                  u"SyncApplyException: Yerel Sync cursor geçersiz: "_s + stored + u'.');
    }
    f.db.execute(u"UPDATE sync_metadata SET server_cursor = NULL"_s);
    EXPECT_EQ(f.apply.currentCursor(), 0);

    // With no account active, even an empty page is refused, since the account must be set before
    // a page is stored.
    f.db.execute(u"UPDATE sync_metadata SET account_id = NULL"_s);
    EXPECT_EQ(ApplyStoreFixture::refusal([&] { f.apply.applyPage(ApplyStoreFixture::page({}, 1)); }),
              u"SyncApplyException: Pull saklanmadan önce Sync hesabı etkinleştirilmeli."_s);

    // The repository is told a restore generation one below the database's current one, as if the
    // store had been restored after it was made. Merely reading the cursor is then refused.
    SqliteSyncApplyRepository stale(f.db.database(), f.db.database().restoreGeneration() - 1);
    EXPECT_EQ(ApplyStoreFixture::refusal([&] { stale.currentCursor(); }),
              u"SyncApplyException: Yerel kurulum geri yüklendi; eski eşitleme turu uygulanamaz."_s);
}

TEST(SqliteSyncApplyPage, OnlyTheNewestChangeOfALinkInAPageTakesEffect)
{
    // The upsert at event 7 and the removal at 9 share one sync id, so the removal wins. It finds
    // no local row and counts as nothing applied, yet the cursor still moves to 9.
    ApplyStoreFixture f;
    // Neither the note nor the idea of the link exists: had the upsert been kept, the page
    // would wait for them.
    const Json link = parseJson(QString::fromUtf8(goldenPayload("note link").payload));
    const SyncApplyResult result = f.apply.applyPage(ApplyStoreFixture::page(
        {ApplyStoreFixture::upsert(u"note_links"_s, link, 7),
         ApplyStoreFixture::removal(u"note_links"_s, QString::fromLatin1(kGoldenNoteLinkSyncId), 9)}));
    EXPECT_EQ(result, (SyncApplyResult{.cursor = 9, .touchedEntityTypes = {}}));
    EXPECT_EQ(f.apply.currentCursor(), 9);
}

TEST(SqliteSyncApplyPage, ADeleteThatALaterUpsertOfItsEntityOverrulesInThePageIsSkipped)
{
    const auto task = [](const char *title, qint64 event) {
        return ApplyStoreFixture::upsert(u"tasks"_s, ApplyStoreFixture::taskPayload(u"r:t"_s, QString::fromUtf8(title)),
                                         event);
    };
    // Event 5 lies between the edits at 3 and 7, so the same removal can follow one edit and
    // precede the other.
    const SyncChange removal = ApplyStoreFixture::removal(u"tasks"_s, u"r:t"_s, 5);
    struct Case {
        const char *name;
        std::vector<SyncChange> changes;
        const char *title; // nullptr: the task is gone
        // Counts the changes that take effect. Edit then delete gives 2, because both run; delete
        // then edit gives 1, because the delete is skipped; edit, delete, edit gives 2, the two
        // edits.
        int applied;
    } cases[] = {
        {"edit, then delete", {task("Yeni", 3), removal}, nullptr, 2},
        {"delete, then a newer edit", {removal, task("Son", 7)}, "Son", 1},
        {"edit, delete, edit", {task("Yeni", 3), removal, task("Son", 7)}, "Son", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ApplyStoreFixture f;
        // Stores the task as 'Eski' at event 1, so the deletes under test have a row to remove and
        // the edits a title to replace.
        f.apply.applyPage(ApplyStoreFixture::page({task("Eski", 1)}));
        const SyncApplyResult result = f.apply.applyPage(ApplyStoreFixture::page(c.changes));
        EXPECT_EQ(result.appliedCount, c.applied);
        const std::vector<SqlRow> rows = f.db.query(u"SELECT title FROM tasks WHERE sync_id = 'r:t'"_s);
        EXPECT_EQ(rows.empty() ? "<none>" : rows.front().text(u"title"_s).toStdString(),
                  c.title ? c.title : "<none>");
        EXPECT_EQ(f.rows(u"sync_outbox"_s), 0);
    }
}
