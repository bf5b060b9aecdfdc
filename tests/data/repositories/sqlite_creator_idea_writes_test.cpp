/*
 * Checks writes to content ideas and their blocks one record at a time: deleting, moving,
 * reordering, archiving and creating, with device links and custom fields. Tests set up rows
 * through the test data helper, call the repository, and read the tables directly to see what was
 * stored. Refused calls are compared with a table dump or row count, since a failed write must
 * leave nothing half done. Logged time gets special attention: it outlives the block it was
 * measured on, and a running timer blocks deletion and archiving.
 */
#include "data/repositories/creator_test_data.h"
#include "data/repositories/sqlite_creator_custom_field_store.h"

#include "core/errors/errors.h"
#include "domain/models/creator/custom_fields/creator_custom_field_value.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::errorMessageOf;

// Shared by the block and idea deletion tests, which expect the same refusal from both.
const QString kTimerRunning =
    u"Çalışan kronometre durdurulmadan bu kayıt değiştirilemez. Önce kronometreyi durdurun."_s;

class CreatorIdeaWritesTest : public ::testing::Test {
protected:
    // The id has to exist, because the first row of the result is taken without a check.
    CreatorIdeaTask storedBlock(qint64 id)
    {
        return CreatorIdeaTask::fromDatabaseMap(
            db.query(u"SELECT * FROM creator_idea_tasks WHERE id = ?"_s, {id}).front());
    }
    double sortOrderOf(qint64 id)
    {
        return db.value(u"SELECT sort_order FROM creator_idea_tasks WHERE id = ?"_s, {id}).toReal();
    }
    // Gives "type:id" for every entry in the order of insertion, so a moved entry shows up as a
    // changed target at the same index.
    QStringList entryTargets()
    {
        QStringList targets;
        for (const SqlRow &row : db.query(u"SELECT target_type, target_id FROM creator_time_entries ORDER BY id"_s))
            targets << row.text(u"target_type"_s) + u':' + QString::number(row.integer(u"target_id"_s));
        return targets;
    }

    testing::PlannerTestDatabase db;
    testing::CreatorTestData data{db};
    SqliteCreatorRepository creator{db.database()};
};

TEST_F(CreatorIdeaWritesTest, DeletingATimedBlockKeepsItsTimeOnTheIdeaUnlessTheTimerRunsInIt)
{
    const qint64 idea = data.idea(u"Video"_s);
    const qint64 block = data.block(idea, u"Çekim"_s);
    const qint64 child = data.block(idea, u"Işık"_s, block);
    const qint64 grandchild = data.block(idea, u"Reflektör"_s, child);
    const qint64 sibling = data.block(idea, u"Kurgu"_s, std::nullopt, 2.0);
    // Time is logged on the block to be deleted, on its grandchild and on a sibling, which
    // together make 1860 seconds.
    data.timeEntry(idea, 1200, u"[]"_s, u"task"_s, block);
    data.timeEntry(idea, 600, u"[]"_s, u"task"_s, grandchild);
    data.timeEntry(idea, 60, u"[]"_s, u"task"_s, sibling);

    // The timer runs two levels below the block being deleted, so looking only at the block itself
    // or its direct children would miss it.
    db.startTimerOn(u"creator_task"_s, grandchild);
    const QStringList blocksBefore = data.dump(u"creator_idea_tasks"_s);
    const QStringList entriesBefore = data.dump(u"creator_time_entries"_s);
    EXPECT_EQ(errorMessageOf<StateError>([&] { creator.deleteIdeaTask(block, idea); }), kTimerRunning);
    EXPECT_EQ(data.dump(u"creator_idea_tasks"_s), blocksBefore);
    EXPECT_EQ(data.dump(u"creator_time_entries"_s), entriesBefore);

    db.execute(u"DELETE FROM active_timer"_s);
    creator.deleteIdeaTask(block, idea);
    // The block, its child and its grandchild are gone, and the sibling is the one row left.
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM creator_idea_tasks"_s), 1);
    const QString onIdea = u"idea:"_s + QString::number(idea);
    // The two entries from the deleted subtree now point at the idea, and the sibling's entry
    // keeps its block.
    EXPECT_EQ(entryTargets(), (QStringList{onIdea, onIdea, u"task:"_s + QString::number(sibling)}));
    // 1200 + 600 + 60 seconds are all still there: the entries changed target but lost no time.
    EXPECT_EQ(db.count(u"SELECT SUM(duration_seconds) FROM creator_time_entries"_s), 1860);
}

TEST_F(CreatorIdeaWritesTest, BlocksWithTablesAreLeftToTheDocumentEditor)
{
    const qint64 idea = data.idea(u"Video"_s);
    const qint64 block = data.block(idea, u"Plan"_s);
    const qint64 child = data.block(idea, u"Alt"_s, block);
    const qint64 grandchild = data.block(idea, u"Tablo"_s, child);
    const DocumentTable table = DocumentTable::blank();
    // The table is written with plain SQL because the repository's own block creation refuses one,
    // as shown further down.
    db.execute(u"UPDATE creator_idea_tasks SET block_type = 'paragraph', table_data = ? WHERE id = ?"_s,
               {table.toDatabaseValue(), grandchild});
    const QStringList before = data.dump(u"creator_idea_tasks"_s);

    // The table sits two levels below the deleted block, so the whole subtree has to be searched
    // before anything is removed.
    EXPECT_EQ(errorMessageOf<StateError>([&] { creator.deleteIdeaTask(block, idea); }),
              u"Tablo içeren bölümü silmek için güncel belge editörünü kullanın."_s);
    // The block is passed back exactly as stored and is still refused, so a table block does not
    // get through merely because nothing changed.
    EXPECT_EQ(errorMessageOf<StateError>([&] { creator.updateIdeaTask(storedBlock(grandchild)); }),
              u"Tablo bloğunu değiştirmek için güncel belge editörünü kullanın."_s);
    CreatorIdeaTaskFields fresh{.ideaId = idea, .title = u"Yeni"_s, .blockType = CreatorIdeaBlockType::paragraph,
                                .table = table};
    EXPECT_EQ(errorMessageOf<StateError>([&] { creator.createIdeaTask(CreatorIdeaTask(fresh)); }),
              u"Tablo eklemek için güncel belge editörünü kullanın."_s);
    EXPECT_EQ(data.dump(u"creator_idea_tasks"_s), before);
}

TEST_F(CreatorIdeaWritesTest, AMovedBlockMustStayInItsIdeaAndOutsideItsOwnSubtree)
{
    const qint64 idea = data.idea(u"Video"_s);
    const qint64 other = data.idea(u"Başka"_s);
    const qint64 block = data.block(idea, u"Üst"_s);
    const qint64 child = data.block(idea, u"Alt"_s, block);
    const qint64 grandchild = data.block(idea, u"Alt alt"_s, child);
    const qint64 foreign = data.block(other, u"Yabancı"_s);
    // Holds the parent and idea to write into the block; the remaining fields are the same for all
    // cases.
    struct Case {
        std::optional<qint64> parent;
        qint64 ideaId;
        const char16_t *message;
    };
    // The blocks form a chain of three, so placing the top one under its grandchild would close a
    // loop. An id that does not exist gives the same message as a block of another idea. The last
    // case keeps the block on the top level and changes only the idea.
    const Case cases[] = {
        {grandchild, idea, u"İçerik yapılacağı kendi alt öğesinin altına taşınamaz."},
        {block, idea, u"İçerik yapılacağı kendisinin altına taşınamaz."},
        {foreign, idea, u"Alt madde aynı içerik fikrinin altında bulunmalıdır."},
        {9999, idea, u"Alt madde aynı içerik fikrinin altında bulunmalıdır."},
        {std::nullopt, other, u"İçerik yapılacağı başka bir içerik fikrine taşınamaz."},
    };
    const QStringList before = data.dump(u"creator_idea_tasks"_s);
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.message).toStdString());
        CreatorIdeaTaskFields fields{.id = block, .ideaId = c.ideaId, .parentId = c.parent, .title = u"Üst"_s};
        EXPECT_EQ(errorMessageOf<StateError>([&] { creator.updateIdeaTask(CreatorIdeaTask(fields)); }),
                  QString::fromUtf16(c.message));
    }
    EXPECT_EQ(data.dump(u"creator_idea_tasks"_s), before);
}

TEST_F(CreatorIdeaWritesTest, AMovedBlockGoesLastUnderItsNewParentAndAnUnchangedOneWritesNothing)
{
    const qint64 idea = data.idea(u"Video"_s);
    const qint64 parent = data.block(idea, u"Üst"_s, std::nullopt, 1.0);
    data.block(idea, u"a"_s, parent, 1.0);
    data.block(idea, u"b"_s, parent, 4.0);
    const qint64 empty = data.block(idea, u"Boş"_s, std::nullopt, 2.0);
    const qint64 moved = data.block(idea, u"Taşınan"_s, std::nullopt, 3.0);

    // Kept as read from the database, so writing it back has no difference to store and must touch
    // no row.
    const CreatorIdeaTask unchanged = storedBlock(moved);
    EXPECT_EQ(db.rowsWrittenBy([&] { creator.updateIdeaTask(unchanged); }), 0);

    CreatorIdeaTaskFields fields = unchanged.fields();
    fields.parentId = parent;
    // This position is ignored because the parent changes too. The children already there end at
    // 4.0, so the block is stored at 5.0.
    fields.sortOrder = 0.5;
    creator.updateIdeaTask(CreatorIdeaTask(fields));
    EXPECT_EQ(sortOrderOf(moved), 5.0);
    fields.parentId = empty;
    // The new parent has no children, so the block starts at 1.0; the 0.5 still in the fields is
    // ignored again.
    creator.updateIdeaTask(CreatorIdeaTask(fields));
    EXPECT_EQ(sortOrderOf(moved), 1.0);

    // Changes a single field on a fresh copy. The move made before must survive, which the parent
    // check below confirms.
    const CreatorIdeaTask toggled = storedBlock(moved).copyWith({.isCompleted = true});
    creator.updateIdeaTask(toggled);
    EXPECT_TRUE(storedBlock(moved).isCompleted());
    EXPECT_EQ(storedBlock(moved).parentId(), empty);
}

TEST_F(CreatorIdeaWritesTest, ReorderWritesOnlyTheMovedBlockAndRefusesAStaleOrder)
{
    const qint64 idea = data.idea(u"Video"_s);
    const qint64 a = data.block(idea, u"a"_s, std::nullopt, 1.0);
    const qint64 b = data.block(idea, u"b"_s, std::nullopt, 2.0);
    const qint64 c = data.block(idea, u"c"_s, std::nullopt, 3.0);

    // The arguments are the order the caller saw, the idea, the wanted order and the parent, here
    // none for the top level. Moving c in front of a at 1.0 gives it 0.0, so a and b can keep
    // their values and one row is written.
    EXPECT_EQ(db.rowsWrittenBy([&] { creator.reorderIdeaTasks({a, b, c}, idea, {c, a, b}, std::nullopt); }), 1);
    EXPECT_EQ(sortOrderOf(c), 0.0);
    EXPECT_EQ(sortOrderOf(a), 1.0);

    // The stored order is now c, a, b, so a caller who still believes in a, b, c is refused, even
    // though a valid order is asked for.
    EXPECT_EQ(errorMessageOf<StateError>([&] { creator.reorderIdeaTasks({a, b, c}, idea, {a, b, c}, std::nullopt); }),
              u"Creator sırası bu sürükleme sırasında değişti; eski sıra yazılmadı."_s);
    db.execute(u"DELETE FROM creator_idea_tasks WHERE id = ?"_s, {b});
    // The expected order is the latest one, but b has been deleted since. A different set of
    // siblings gets its own message, apart from the one for a changed order.
    EXPECT_EQ(errorMessageOf<StateError>([&] { creator.reorderIdeaTasks({c, a, b}, idea, {a, b, c}, std::nullopt); }),
              u"Creator kardeş sıralaması güncel görev kümesiyle eşleşmiyor."_s);
}

TEST_F(CreatorIdeaWritesTest, ArchivingWaitsForTheTimerAndKeepsEverythingOfTheIdea)
{
    const qint64 idea = data.idea(u"Video"_s);
    const qint64 block = data.block(idea, u"Çekim"_s);
    data.timeEntry(idea, 60, u"[]"_s, u"task"_s, block);
    db.startTimerOn(u"creator_task"_s, block);
    EXPECT_EQ(errorMessageOf<StateError>([&] { creator.deleteIdea(idea); }), kTimerRunning);
    // The same timer is pointed at the idea itself, so both places where it can block archiving
    // are covered: a block of the idea and the idea.
    db.execute(u"UPDATE active_timer SET target_type = 'creator_idea', target_id = ?"_s, {idea});
    EXPECT_EQ(errorMessageOf<StateError>([&] { creator.deleteIdea(idea); }), kTimerRunning);
    EXPECT_EQ(db.count(u"SELECT is_deleted FROM creator_content_ideas WHERE id = ?"_s, {idea}), 0);

    db.execute(u"DELETE FROM active_timer"_s);
    creator.deleteIdea(idea);
    // Archiving sets a flag on the idea and deletes no rows, so its block and its time entry are
    // still counted below.
    EXPECT_EQ(db.count(u"SELECT is_deleted FROM creator_content_ideas WHERE id = ?"_s, {idea}), 1);
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM creator_idea_tasks"_s), 1);
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM creator_time_entries"_s), 1);
    // Archiving an idea that is already archived changes nothing and writes no row.
    EXPECT_EQ(db.rowsWrittenBy([&] { creator.deleteIdea(idea); }), 0);
}

TEST_F(CreatorIdeaWritesTest, AnIdeaCreatedForADeviceIsLinkedToTheDevicesPlatforms)
{
    const qint64 device = data.device(u"Kamera"_s);
    const qint64 youtube = data.platform(u"YouTube"_s);
    const qint64 instagram = data.platform(u"Instagram"_s);
    // The device hangs on two platforms, so the new idea should get one device link and two
    // platform links.
    data.link(u"creator_platform_devices"_s, u"platform_id"_s, youtube, u"device_id"_s, device);
    data.link(u"creator_platform_devices"_s, u"platform_id"_s, instagram, u"device_id"_s, device);
    const CreatorContentIdea draft({.title = u"İnceleme"_s, .createdAt = Instant::utc(2024, 3, 1, 9)});

    const CreatorContentIdea stored = creator.createIdeaWithDevice(draft, std::nullopt, device);
    ASSERT_TRUE(stored.id());
    EXPECT_TRUE(stored.syncId());
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM creator_device_ideas WHERE idea_id = ?"_s, {*stored.id()}), 1);
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM creator_platform_ideas WHERE idea_id = ?"_s, {*stored.id()}), 2);

    // The device is unknown, so the call fails, and the count that follows shows that no idea
    // without a device was left behind.
    EXPECT_EQ(errorMessageOf<StateError>([&] { creator.createIdeaWithDevice(draft, std::nullopt, 999); }),
              u"İçerik fikri bağlanacak cihaz bulunamadı."_s);
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM creator_content_ideas"_s), 1);

    const qint64 otherIdea = data.idea(u"Başka"_s);
    const qint64 foreignEntry = data.timeEntry(otherIdea, 30);
    // The entry belongs to the other idea, so nothing is deleted, and the mismatch raises no error
    // either. Only the call with the matching idea removes it.
    creator.deleteTimeEntry(foreignEntry, *stored.id());
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM creator_time_entries"_s), 1);
    creator.deleteTimeEntry(foreignEntry, otherIdea);
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM creator_time_entries"_s), 0);
}

TEST_F(CreatorIdeaWritesTest, ARecordAndItsCustomFieldsAreStoredTogetherOrNotAtAll)
{
    const auto definition = [&](const QString &syncId, const QString &scope) {
        data.insert(u"creator_custom_field_definitions"_s, {{u"sync_id"_s, syncId},
                                                            {u"scope"_s, scope},
                                                            {u"field_type"_s, u"number"_s},
                                                            {u"name"_s, u"Bütçe"_s},
                                                            {u"created_at"_s, u"2024-01-01T00:00:00.000Z"_s},
                                                            {u"updated_at"_s, u"2024-01-01T00:00:00.000Z"_s}});
    };
    // One field for ideas and one for devices, both numbers, so that the cases below differ in
    // scope and not in type.
    definition(u"f-idea"_s, u"idea"_s);
    definition(u"f-device"_s, u"inventory"_s);
    // An archived stage whose base status is production, used by the last of the refused cases.
    data.insert(u"creator_production_stages"_s, {{u"sync_id"_s, u"st-old"_s},
                                                 {u"name"_s, u"Eski kurgu"_s},
                                                 {u"base_status"_s, u"production"_s},
                                                 {u"is_archived"_s, 1},
                                                 {u"created_at"_s, u"2024-01-01T00:00:00.000Z"_s},
                                                 {u"updated_at"_s, u"2024-01-01T00:00:00.000Z"_s}});
    SqliteCreatorCustomFieldStore fields(db.database());
    // Loads the snapshot without a record, as for one not created yet, and turns a single field
    // value into the edits passed along with the new record.
    const auto blankForm = [&](CreatorCustomFieldScope scope, const QString &field, const QString &value) {
        return fields.loadRecordSnapshot(scope, std::nullopt).edits({{field, value}});
    };
    const CreatorContentIdea draft({.title = u"Video"_s, .createdAt = Instant::utc(2024, 3, 1, 9)});
    const CreatorDevice camera({.name = u"Kamera"_s, .createdAt = Instant::utc(2024, 3, 1, 9)});

    const CreatorContentIdea idea =
        creator.createIdea(draft, blankForm(CreatorCustomFieldScope::idea, u"f-idea"_s, u"12"_s));
    const CreatorDevice device =
        creator.createDevice(camera, blankForm(CreatorCustomFieldScope::inventory, u"f-device"_s, u"3"_s));
    const QString deviceSyncId =
        db.value(u"SELECT sync_id FROM creator_devices WHERE id = ?"_s, {*device.id()}).toText();
    const auto valueSyncId = [&](const QString &field) {
        return db.value(u"SELECT sync_id FROM creator_custom_field_values WHERE field_sync_id = ?"_s, {field}).toText();
    };
    // A value's sync id follows from the field, the scope and the record's sync id. The test can
    // therefore recompute it, and the match shows that the value was tied to the record just
    // created.
    EXPECT_EQ(valueSyncId(u"f-idea"_s),
              creatorCustomFieldValueSyncId(u"f-idea"_s, CreatorCustomFieldScope::idea, *idea.syncId()));
    EXPECT_EQ(valueSyncId(u"f-device"_s),
              creatorCustomFieldValueSyncId(u"f-device"_s, CreatorCustomFieldScope::inventory, deviceSyncId));

    // Starts as a valid idea form and then has its values swapped for a device field. The form's
    // scope fits the idea, so the refusal has to come from the field itself.
    CreatorCustomFieldEdits foreignField = blankForm(CreatorCustomFieldScope::idea, u"f-idea"_s, u"5"_s);
    foreignField.newValues = {{u"f-device"_s, u"5"_s}};
    foreignField.replacedValues = {{u"f-device"_s, std::nullopt}};
    struct Case {
        const char *name;
        // Held as a function so that the creation runs inside errorMessageOf and not while the
        // table of cases is being built.
        std::function<void()> create;
        QString message;
    };
    const Case cases[] = {
        {"a field of the other kind", [&] { creator.createIdea(draft, foreignField); },
         u"Alan tanımı kaldırıldı. Güncel kaydı yeniden açın."_s},
        {"an idea's form for a device",
         [&] { creator.createDevice(camera, blankForm(CreatorCustomFieldScope::idea, u"f-idea"_s, u"5"_s)); },
         u"Özel alan taslağı bu kayda ait değil."_s},
        {"an archived stage for a new idea",
         [&] {
             // The status matches the stage's base status, which leaves the archived flag as the
             // reason for the refusal.
             creator.createIdea(
                 draft.copyWith({.status = CreatorContentStatus::production, .productionStageSyncId = u"st-old"_s}),
                 std::nullopt);
         },
         u"Arşivlenmiş aşama yeni bir içeriğe atanamaz."_s},
    };
    // Taken after the two successful creations, so these rows are the baseline the refused cases
    // must not add to.
    const QStringList ideasBefore = data.dump(u"creator_content_ideas"_s);
    const QStringList devicesBefore = data.dump(u"creator_devices"_s);
    const QStringList valuesBefore = data.dump(u"creator_custom_field_values"_s);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorMessageOf<StateError>(c.create), c.message);
    }
    // In the first case the idea itself is valid and only its field is wrong, so an idea row left
    // behind would show up here.
    EXPECT_EQ(data.dump(u"creator_content_ideas"_s), ideasBefore);
    EXPECT_EQ(data.dump(u"creator_devices"_s), devicesBefore);
    EXPECT_EQ(data.dump(u"creator_custom_field_values"_s), valuesBefore);
}

} // namespace
} // namespace orvel
