/*
 * Checks how idea metadata is saved together with its production stage, and how stage names are
 * added to idea rows. A test opens an idea as the base, edits a copy and saves both, so the
 * repository can tell the user's changes from changes made elsewhere through SQL. Rules about
 * stages are tested on two levels: through the repository, which answers with its own messages,
 * and by direct SQL, where the database itself must refuse. The fixture starts each test with one
 * idea, and several statements without a WHERE clause rely on that.
 */
#include "data/repositories/creator_test_data.h"
#include "data/repositories/sqlite_creator_production_stage_repository.h"

#include "core/errors/errors.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::errorMessageOf;

class CreatorProductionStageTest : public ::testing::Test {
protected:
    // `baseStatus` is the text as stored in the column, and nothing here checks it against
    // CreatorContentStatus.
    void stage(const QString &syncId, const QString &name, const QString &baseStatus, bool archived = false)
    {
        data.insert(u"creator_production_stages"_s, {{u"sync_id"_s, syncId},
                                                     {u"name"_s, name},
                                                     {u"base_status"_s, baseStatus},
                                                     {u"is_archived"_s, archived ? 1 : 0},
                                                     {u"created_at"_s, u"2024-01-01T00:00:00.000Z"_s},
                                                     {u"updated_at"_s, u"2024-01-01T00:00:00.000Z"_s}});
    }
    // value() throws when the idea cannot be loaded, so a test stops here rather than going on
    // with an empty base.
    CreatorContentIdea opened(qint64 id) { return stages.loadIdeaMetadata(id).value(); }
    CreatorContentIdea save(const CreatorContentIdea &edited, const CreatorContentIdea &base)
    {
        return stages.saveIdeaMetadata(std::nullopt, edited, base);
    }
    QString stateErrorOfSave(const CreatorContentIdea &edited, const CreatorContentIdea &base)
    {
        return errorMessageOf<StateError>([&] { save(edited, base); });
    }

    testing::PlannerTestDatabase db;
    testing::CreatorTestData data{db};
    SqliteCreatorProductionStageRepository stages{db.database()};
    // Initialised last because it inserts through `data`, which in turn needs `db`.
    qint64 idea = data.idea(u"Video"_s);
};

TEST_F(CreatorProductionStageTest, ASaveWritesOnlyTheFieldsTheUserChanged)
{
    const CreatorContentIdea base = opened(idea);
    const Instant planned = Instant::utc(2024, 4, 1);
    db.execute(u"UPDATE creator_content_ideas SET planned_date = ? WHERE id = ?"_s, {planned.toIsoString(), idea});
    // The planned date is the same in the edit and the base, so it is not a change of the user's
    // and the stored date is left alone.
    const CreatorContentIdea saved = save(base.copyWith({.title = u"  Yeni başlık "_s}), base);
    EXPECT_EQ(saved.title(), u"Yeni başlık"_s);
    EXPECT_TRUE(saved.plannedDate()->isAtSameMomentAs(planned)) << "the date set elsewhere stays";

    const CreatorContentIdea second = opened(idea);
    db.execute(u"UPDATE creator_content_ideas SET title = 'Aynı' WHERE id = ?"_s, {idea});
    // The stored title already equals the edited one. Both sides agree, so this is neither a
    // conflict nor a write.
    EXPECT_EQ(db.rowsWrittenBy([&] { save(second.copyWith({.title = u"Aynı"_s}), second); }), 0);

    db.execute(u"UPDATE creator_content_ideas SET title = 'Başka yerde' WHERE id = ?"_s, {idea});
    const QStringList before = data.dump(u"creator_content_ideas"_s);
    // The title conflicts: "Yeni başlık" in the base, "Benim" in the edit, "Başka yerde" in the
    // row. The critical flag alone would be fine, but a save is all or nothing, so it is not
    // written either.
    EXPECT_EQ(stateErrorOfSave(second.copyWith({.title = u"Benim"_s, .isCritical = true}), second),
              u"İçerik başka yerde değişti. Güncel kaydı yeniden açın."_s);
    EXPECT_EQ(data.dump(u"creator_content_ideas"_s), before);

    const CreatorContentIdea third = opened(idea);
    EXPECT_TRUE(save(third.copyWith({.isCritical = true}), third).isCritical());
    EXPECT_EQ(opened(idea).title(), u"Başka yerde"_s);

    const CreatorContentIdea fourth = opened(idea);
    // One character over the limit of 500.
    EXPECT_EQ(errorMessageOf<ArgumentError>([&] { save(fourth.copyWith({.title = QString(501, u'a')}), fourth); }),
              u"Başlık 1–500 karakter olmalı."_s);
    db.execute(u"UPDATE creator_content_ideas SET is_deleted = 1 WHERE id = ?"_s, {idea});
    // The base is otherwise current, so the refusal comes from the archived state: for a save, an
    // archived idea counts as gone.
    EXPECT_EQ(stateErrorOfSave(fourth.copyWith({.title = u"Geç"_s}), fourth), u"İçerik artık mevcut değil."_s);
}

TEST_F(CreatorProductionStageTest, AStageMustExistMatchTheStatusAndNotBeArchivedForANewChoice)
{
    stage(u"st-edit"_s, u"Kurgu"_s, u"production"_s);
    stage(u"st-old"_s, u"Eski kurgu"_s, u"production"_s, true);
    stage(u"st-done"_s, u"Arşivlendi"_s, u"completed"_s);
    const CreatorContentIdea base = opened(idea);
    struct Case {
        CreatorContentStatus status;
        QString stage;
        QString message;
    };
    // Each case breaks a single rule. "st-old" does match the production status, so being archived
    // is the sole reason to refuse it. As none of the cases writes anything, `base` stays valid
    // for the save that follows.
    const Case cases[] = {
        {CreatorContentStatus::planned, u"st-edit"_s, u"Seçilen aşama temel durumla eşleşmiyor."_s},
        {CreatorContentStatus::production, u"st-gone"_s, u"Seçilen aşama artık mevcut değil."_s},
        {CreatorContentStatus::production, u"st-old"_s, u"Arşivlenmiş aşama yeni bir içeriğe atanamaz."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        EXPECT_EQ(stateErrorOfSave(base.copyWith({.status = c.status, .productionStageSyncId = c.stage}), base),
                  c.message);
    }

    const CreatorContentIdea done =
        save(base.copyWith({.status = CreatorContentStatus::completed, .productionStageSyncId = u"st-done"_s}), base);
    EXPECT_EQ(done.status(), CreatorContentStatus::completed);
    EXPECT_EQ(done.productionLabel(), u"Arşivlendi"_s);
    // The columns use other words than the enum: `completed` is stored as the status "published",
    // with is_completed set to 1 beside it.
    const SqlRow row = db.query(u"SELECT status, is_completed FROM creator_content_ideas WHERE id = ?"_s, {idea}).front();
    EXPECT_EQ(row.text(u"status"_s), u"published"_s);
    EXPECT_EQ(row.integer(u"is_completed"_s), 1);

    // An idea keeps the archived stage it already has while its title changes.
    db.execute(u"UPDATE creator_content_ideas SET status = 'production', is_completed = 0, "
               "production_stage_sync_id = 'st-old' WHERE id = ?"_s,
               {idea});
    const CreatorContentIdea keeping = opened(idea);
    EXPECT_EQ(save(keeping.copyWith({.title = u"Yeni"_s}), keeping).productionStageName(), u"Eski kurgu"_s);
    // The stage is untouched, but the new status no longer fits it. The match is therefore checked
    // whenever either of the two changes, not just when a stage is chosen.
    EXPECT_EQ(errorMessageOf<StateError>([&] {
                  stages.saveIdeaMetadata(std::nullopt,
                                          keeping.copyWith({.status = CreatorContentStatus::planned}), keeping);
              }),
              u"Seçilen aşama temel durumla eşleşmiyor."_s);
}

TEST_F(CreatorProductionStageTest, TheDatabaseGuardsAStagesStatus)
{
    stage(u"st-edit"_s, u"Kurgu"_s, u"production"_s);
    // Goes around the repository, so the refusal comes from the database. The message is matched
    // as a part of the text, which leaves room for whatever is wrapped around it.
    EXPECT_THAT(errorMessageOf<StateError>([&] {
                    db.execute(u"UPDATE creator_content_ideas SET production_stage_sync_id = 'st-edit' WHERE id = ?"_s,
                               {idea});
                }).toStdString(),
                ::testing::HasSubstr("İçerik aşaması temel durumla eşleşmiyor."));
    EXPECT_THAT(errorMessageOf<StateError>([&] {
                    // Inserts need their own check, since a guard on updates would not see a row
                    // that is created with a mismatched stage.
                    data.insert(u"creator_content_ideas"_s, {{u"title"_s, u"Yeni"_s},
                                                             {u"status"_s, u"idea"_s},
                                                             {u"production_stage_sync_id"_s, u"st-edit"_s},
                                                             {u"created_at"_s, u"2024-03-01T09:00:00.000Z"_s}});
                }).toStdString(),
                ::testing::HasSubstr("İçerik aşaması temel durumla eşleşmiyor."));
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM creator_content_ideas"_s), 1);
    // If a stage could change its base status, ideas that already use it would stop matching
    // without being touched themselves.
    EXPECT_THAT(errorMessageOf<StateError>([&] {
                    db.execute(u"UPDATE creator_production_stages SET base_status = 'idea'"_s);
                }).toStdString(),
                ::testing::HasSubstr("Aşamanın temel durumu değiştirilemez."));
    EXPECT_EQ(stages.loadStages().front().baseStatus(), CreatorContentStatus::production);
}

TEST_F(CreatorProductionStageTest, StageNamesAreAddedOnlyToRowsWithAStage)
{
    stage(u"st-edit"_s, u"Kurgu"_s, u"production"_s);
    const std::vector<SqlRow> plain = db.query(u"SELECT * FROM creator_content_ideas"_s);
    const auto unchanged = db.database().read(
        [&](SqlConnection &connection) { return SqliteCreatorProductionStageRepository::withStageNames(connection, plain); });
    // Equality of whole rows also shows that no empty production_stage_name column was added.
    EXPECT_EQ(unchanged, plain);

    std::vector<SqlRow> rows = plain;
    // Changes the copies in memory alone; the names are looked up for the rows passed in, whatever
    // the idea table holds.
    rows.front().set(u"production_stage_sync_id"_s, u"st-edit"_s);
    rows.push_back(plain.front());
    rows.back().set(u"production_stage_sync_id"_s, u"st-gone"_s);
    // An old name must not survive when its stage cannot be found: it is replaced with null, not
    // left as it was.
    rows.back().set(u"production_stage_name"_s, u"stale"_s);
    const auto named = db.database().read(
        [&](SqlConnection &connection) { return SqliteCreatorProductionStageRepository::withStageNames(connection, rows); });
    EXPECT_EQ(named[0].value(u"production_stage_name"_s), SqlValue(u"Kurgu"_s));
    EXPECT_TRUE(named[1].value(u"production_stage_name"_s).isNull());
}

} // namespace
} // namespace orvel
