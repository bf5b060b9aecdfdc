/*
 * Checks how loaded tasks and edited rows, grouped by column, become one recovery snapshot. A row
 * with a task id must match a loaded task and takes its key from that task's sync id; a row
 * without one becomes a draft keyed by column id and local key. The checks cover column ids, task
 * ids, row depth and row identity, and a failed one throws StateError instead of returning a
 * snapshot.
 */
#include "editor/recovery/creator_recovery_snapshot.h"

#include "core/errors/errors.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

const Instant kCreated = Instant::utc(2024, 3, 1, 9);

// Idea 7 is the one the tests capture, so the defaults give a task that passes; a case changes an
// argument to break one rule.
CreatorIdeaTask task(qint64 id, qint64 ideaId = 7, const QString &syncId = u"dev:a"_s)
{
    return CreatorIdeaTask(CreatorIdeaTaskFields{
        .id = id, .syncId = syncId, .ideaId = ideaId, .title = u"Kayıtlı"_s, .createdAt = kCreated});
}

// The creation instant matches that of task() by default, which a stored row needs: the id alone
// does not identify its task.
EditorRow row(int key, std::optional<qint64> id, int depth = 0, const Instant &created = kCreated)
{
    return EditorRow(EditorRowFields{.localKey = key, .id = id, .depth = depth, .title = u"Satır"_s, .createdAt = created});
}

TEST(CreatorRecoverySnapshot, StoredRowsKeepTheirSyncIdAndNewRowsAreDraftsOfTheirColumn)
{
    const DocumentRevisionSnapshot snapshot = captureCreatorRecoverySnapshot(
        {CreatorRecoveryColumn(u"sol"_s, {task(1)}, {row(10, 1), row(11, std::nullopt, 1)}, 2.0),
         CreatorRecoveryColumn(u"sağ"_s, {}, {row(12, std::nullopt)}, 1.0)},
        7, u"Plan"_s);
    ASSERT_EQ(snapshot.columns().size(), 2);
    const auto &left = snapshot.columns()[0].blocks();
    EXPECT_EQ(left[0].key(), u"persisted:dev:a"_s);
    EXPECT_EQ(left[0].syncId(), u"dev:a"_s);
    EXPECT_EQ(left[1].key(), u"draft:sol:11"_s);
    EXPECT_EQ(left[1].syncId(), std::nullopt);
    EXPECT_EQ(snapshot.columns()[1].blocks()[0].key(), u"draft:sağ:12"_s);
    EXPECT_EQ(snapshot.columns()[0].weight(), 2.0);
    EXPECT_EQ(snapshot.legacyMarkdownBody(), std::nullopt);
}

TEST(CreatorRecoverySnapshot, RefusesColumnsThatDoNotMatchTheirLoadedTasks)
{
    struct Case {
        const char *name;
        QList<CreatorRecoveryColumn> columns;
        QString message;
    };
    // A case has one fault, so its message tells which kind of check refused it. On depth, the
    // first row must be at 0 and a later one may go at most one deeper than the row before: 0 then
    // 1 passes in the test above, 0 then 2 does not.
    const Case cases[] = {
        {"two columns of one id",
         {CreatorRecoveryColumn(u"c"_s, {}, {}, 1.0), CreatorRecoveryColumn(u"c"_s, {}, {}, 1.0)},
         u"Kurtarma sütununun kimliği doğrulanamadı."_s},
        {"an empty column id", {CreatorRecoveryColumn(QString(), {}, {}, 1.0)},
         u"Kurtarma sütununun kimliği doğrulanamadı."_s},
        {"a task of another idea", {CreatorRecoveryColumn(u"c"_s, {task(1, 8)}, {}, 1.0)},
         u"Kurtarma belgesinin madde kimlikleri doğrulanamadı."_s},
        {"a task twice", {CreatorRecoveryColumn(u"c"_s, {task(1), task(1)}, {}, 1.0)},
         u"Kurtarma belgesinin madde kimlikleri doğrulanamadı."_s},
        {"a first row below the top", {CreatorRecoveryColumn(u"c"_s, {}, {row(1, std::nullopt, 1)}, 1.0)},
         u"Kurtarma belgesinin madde hiyerarşisi geçersiz."_s},
        {"a row two levels down",
         {CreatorRecoveryColumn(u"c"_s, {}, {row(1, std::nullopt), row(2, std::nullopt, 2)}, 1.0)},
         u"Kurtarma belgesinin madde hiyerarşisi geçersiz."_s},
        {"a row of a task not loaded", {CreatorRecoveryColumn(u"c"_s, {}, {row(1, 5)}, 1.0)},
         u"Kurtarma maddesinin kalıcı kimliği doğrulanamadı."_s},
        {"a row created at another moment",
         {CreatorRecoveryColumn(u"c"_s, {task(1)}, {row(1, 1, 0, kCreated.addMicroseconds(1))}, 1.0)},
         u"Kurtarma maddesinin kalıcı kimliği doğrulanamadı."_s},
        {"a task without a sync id", {CreatorRecoveryColumn(u"c"_s, {task(1, 7, QString())}, {row(1, 1)}, 1.0)},
         u"Kurtarma maddesinin kalıcı kimliği doğrulanamadı."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            captureCreatorRecoverySnapshot(c.columns, 7, u"Plan"_s);
            // Reached only when nothing was thrown; without it an accepted case would pass
            // unnoticed.
            ADD_FAILURE() << "captured";
        } catch (const StateError &error) {
            EXPECT_EQ(error.message().toStdString(), c.message.toStdString());
        }
    }
}

} // namespace
} // namespace orvel
