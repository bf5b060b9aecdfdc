/*
 * Checks how timer targets are listed, looked up singly and refused. The fixture's helpers write
 * tasks, routines, ideas, blocks and platforms into the test's own database and hand back row ids,
 * from which the tests build the expected targets. The resolver is given a connection with each
 * call, so one object serves both a read callback and a writer's open transaction. The list and
 * the single lookup are held to the same expected values, so a change to one has to be matched in
 * the other.
 */
#include "data/planner_test_database.h"
#include "data/read_models/sqlite_timer_target_resolver.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

class TimerTargetResolverTest : public ::testing::Test {
protected:
    qint64 insert(const QString &table, SqlRow row)
    {
        return db.database().exclusive([&](SqlConnection &c) { return c.insert(table, row); });
    }
    // The extra columns arrive by value, so the common ones are added to a copy and a row held by
    // the caller stays as it was.
    qint64 task(const QString &title, const QString &status, SqlRow extra = {})
    {
        extra.set(u"title"_s, title);
        extra.set(u"status"_s, status);
        extra.set(u"created_at"_s, u"2024-03-01T09:00:00.000"_s);
        extra.set(u"updated_at"_s, u"2024-03-01T09:00:00.000"_s);
        return insert(u"tasks"_s, extra);
    }
    qint64 routine(const QString &title, SqlRow extra = {})
    {
        extra.set(u"title"_s, title);
        extra.set(u"created_at"_s, u"2024-03-01T09:00:00.000"_s);
        return insert(u"routines"_s, extra);
    }
    // The defaults give an idea that is listed; either flag alone is enough to hide it.
    qint64 idea(const QString &title, bool completed = false, bool deleted = false)
    {
        return insert(u"creator_content_ideas"_s, {{u"title"_s, title},
                                                   {u"is_completed"_s, completed ? 1 : 0},
                                                   {u"is_deleted"_s, deleted ? 1 : 0},
                                                   {u"created_at"_s, u"2024-03-01T09:00:00.000Z"_s}});
    }
    qint64 block(qint64 ideaId, const QString &title, const QString &type = u"todo"_s, bool completed = false)
    {
        return insert(u"creator_idea_tasks"_s, {{u"idea_id"_s, ideaId},
                                                {u"title"_s, title},
                                                {u"block_type"_s, type},
                                                {u"is_completed"_s, completed ? 1 : 0},
                                                {u"created_at"_s, u"2024-03-01T09:00:00.000Z"_s}});
    }
    qint64 platform(const QString &name)
    {
        return insert(u"creator_platforms"_s, {{u"name"_s, name}, {u"created_at"_s, u"2024-03-01T09:00:00.000Z"_s}});
    }
    // Hands back the callback's result by value, so it can be compared after the read has ended. A
    // callback that returns nothing works too, which the refusal test relies on.
    template <class Call>
    auto onReader(Call &&call)
    {
        return db.database().read([&](SqlConnection &c) { return call(c); });
    }

    testing::PlannerTestDatabase db;
    SqliteTimerTargetResolver resolver;
};

TEST_F(TimerTargetResolverTest, TheTargetListIsTheSixPartUnionInTypeThenTitleOrder)
{
    const qint64 work = db.insertCategory(u"İş"_s);
    const qint64 gone = db.insertCategory(u"Eski"_s);
    // Flagging the row instead of removing it keeps its name readable: the category itself leaves
    // the list, while the task that points to it still shows the name as context.
    db.execute(u"UPDATE categories SET is_deleted = 1 WHERE id = ?"_s, {gone});
    const qint64 youtube = platform(u"YouTube"_s);
    const qint64 blog = platform(u"blog"_s);

    const qint64 run = routine(u"Koşu"_s, {{u"category_id"_s, work}});
    const qint64 yoga = routine(u"yoga"_s);
    routine(u"Arşiv"_s, {{u"is_archived"_s, 1}});

    const qint64 report = task(u"Rapor"_s, u"active"_s, {{u"category_id"_s, work}});
    const qint64 shopping = task(u"alışveriş"_s, u"planned"_s, {{u"platform_id"_s, youtube}});
    task(u"Bitti"_s, u"completed"_s);
    task(u"Çöp"_s, u"archived"_s);
    // Its routine belongs to work, yet the expected target has no category id and the fallback
    // label: a routine task does not take over the category of its routine.
    const qint64 routineTask =
        task(u"Sabah koşusu"_s, u"active"_s, {{u"routine_id"_s, run}, {u"routine_date"_s, u"2024-03-05"_s}});
    // No category has the id 9999. The target keeps that id but gets the fallback label, so a
    // lookup that demanded a matching category row would wrongly drop this task.
    const qint64 orphan = task(u"Yetim"_s, u"active"_s, {{u"category_id"_s, 9999}});
    const qint64 old = task(u"Eski iş"_s, u"active"_s, {{u"category_id"_s, gone}});

    const qint64 video = idea(u"Video fikri"_s);
    const qint64 done = idea(u"Yapıldı"_s, true);
    idea(u"Silindi"_s, false, true);
    const qint64 script = block(video, u"Senaryo"_s);
    block(video, u"Kurgu"_s, u"todo"_s, true);
    block(video, u"Not"_s, u"paragraph"_s);
    // This block is open and of the listed type; its completed idea is what keeps it out.
    block(done, u"Yayınla"_s);

    using T = TimerRecordType;
    // The comparison covers order as well as content. Within a type, capitals do not sort first:
    // blog comes before YouTube and alışveriş before Eski iş, where a plain byte comparison would
    // reverse both pairs.
    const std::vector<TimerRecordTarget> expected{
        {T::category, work, u"İş"_s, u"Kategori"_s, work, {}, {}},
        {T::creatorIdea, video, u"Video fikri"_s, u"İçerik fikri"_s, {}, {}, video},
        {T::creatorPlatform, blog, u"blog"_s, u"Orvel Creator"_s, {}, blog, {}},
        {T::creatorPlatform, youtube, u"YouTube"_s, u"Orvel Creator"_s, {}, youtube, {}},
        {T::creatorTask, script, u"Senaryo"_s, u"Video fikri"_s, {}, {}, video},
        {T::routine, run, u"Koşu"_s, u"İş"_s, work, {}, {}},
        {T::routine, yoga, u"yoga"_s, u"Atanmamış"_s, {}, {}, {}},
        {T::task, shopping, u"alışveriş"_s, u"YouTube"_s, {}, youtube, {}},
        {T::task, old, u"Eski iş"_s, u"Eski"_s, gone, {}, {}}, // a deleted category still lends its name
        {T::task, report, u"Rapor"_s, u"İş"_s, work, {}, {}},
        {T::task, routineTask, u"Sabah koşusu"_s, u"Atanmamış"_s, {}, {}, {}},
        {T::task, orphan, u"Yetim"_s, u"Atanmamış"_s, 9999, {}, {}},
    };
    EXPECT_EQ(onReader([&](SqlConnection &c) { return resolver.list(c); }), expected);
    // A single lookup has to give exactly what the list gave. It takes the type along with the id
    // because rows of different tables can share an id.
    for (const TimerRecordTarget &target : expected) {
        SCOPED_TRACE(target.identity().toStdString());
        EXPECT_EQ(onReader([&](SqlConnection &c) { return resolver.resolve(c, target.id, target.type); }), target);
    }
}

TEST_F(TimerTargetResolverTest, RequireVisibleRefusesHiddenOrMissingTargetsNamingTheirType)
{
    const qint64 video = idea(u"Video"_s);
    const qint64 gone = db.insertCategory(u"Eski"_s);
    db.execute(u"UPDATE categories SET is_deleted = 1 WHERE id = ?"_s, {gone});
    // Building this array inserts most of the hidden rows, so video and gone have to be set up
    // first: the block needs an idea to belong to, and the category must already be flagged. The
    // paragraph block sits under an open idea, so its type alone is the reason for refusal.
    const struct {
        TimerRecordType type;
        qint64 id;
        QString message;
    } cases[] = {
        {TimerRecordType::task, task(u"Bitti"_s, u"completed"_s),
         u"Seçilen görev artık mevcut veya kullanılabilir değil."_s},
        {TimerRecordType::routine, routine(u"Arşiv"_s, {{u"is_archived"_s, 1}}),
         u"Seçilen rutin artık mevcut veya kullanılabilir değil."_s},
        {TimerRecordType::category, gone, u"Seçilen kategori artık mevcut veya kullanılabilir değil."_s},
        {TimerRecordType::creatorIdea, idea(u"Yapıldı"_s, true),
         u"Seçilen içerik fikri artık mevcut veya kullanılabilir değil."_s},
        {TimerRecordType::creatorTask, block(video, u"Not"_s, u"paragraph"_s),
         u"Seçilen orvel creator artık mevcut veya kullanılabilir değil."_s},
        {TimerRecordType::creatorPlatform, 9999, u"Seçilen platform artık mevcut veya kullanılabilir değil."_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // The inner lambda drops the target, since only the error counts here. Each message names
        // its own type, so a lookup that mixed up two types would fail on the text.
        EXPECT_EQ(testing::errorMessageOf<StateError>(
                      [&] { onReader([&](SqlConnection &r) { return resolver.requireVisible(r, c.id, c.type); }); }),
                  c.message);
    }

    // Inside a writer's transaction the resolver sees what the transaction wrote.
    db.database().exclusive([&](SqlConnection &writer) {
        SqlTransaction transaction(writer);
        // No status is given, so the check below also relies on the column's default being one
        // that the resolver accepts.
        const qint64 id = writer.insert(u"tasks"_s, {{u"title"_s, u"Yeni"_s},
                                                     {u"created_at"_s, u"2024-03-01T09:00:00.000"_s},
                                                     {u"updated_at"_s, u"2024-03-01T09:00:00.000"_s}});
        // Insert and lookup share one connection, which is why the row is visible before any
        // commit. It has neither category nor platform, hence the fallback label.
        EXPECT_EQ(resolver.requireVisible(writer, id, TimerRecordType::task).contextLabel, u"Atanmamış"_s);
    });
}

} // namespace
} // namespace orvel
