/*
 * Checks the rules that give tags and task-tag links a stable identity: names are normalized for
 * comparison, a link id is derived from the two sync ids, and tags are grouped by normalized name.
 * The expected link ids are written out in full, so a change in the derivation fails here instead
 * of quietly giving the same pair a new id. Refused input is checked through the thrown
 * ArgumentError, including the value it carries.
 */
#include "domain/services/task_tag_identity.h"

#include "core/errors/errors.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Only the sync id and the name vary; one fixed instant fills both time arguments, so no result
// depends on the clock.
TaskTag identityTag(const char *syncId, const QString &name)
{
    const Instant at = Instant::utc(2025, 1, 1);
    return TaskTag(QString::fromLatin1(syncId), name, 1, at, at);
}

void expectIdentityRefused(const QString &taskSyncId, const QString &tagSyncId, const char *name, const char *message,
                   const QString &invalidValue)
{
    try {
        TaskTagIdentity::relationSyncId(taskSyncId, tagSyncId);
        // Reached only when nothing was thrown; without this line accepted ids would pass the test
        // unnoticed.
        ADD_FAILURE() << "ids accepted";
    } catch (const ArgumentError &error) {
        EXPECT_EQ(error.name(), QString::fromLatin1(name));
        EXPECT_EQ(error.message(), QString::fromLatin1(message));
        EXPECT_EQ(error.invalidValue(), invalidValue);
    }
}

} // namespace

TEST(TaskTagIdentity, NormalizesNamesForComparison)
{
    // White space at the ends goes away and each inner run becomes one space. U+FEFF is dropped
    // like a space here, although Unicode does not class it as white space.
    const struct {
        QString name;
        QString normalized;
    } cases[] = {
        {QStringLiteral("  Deep   Work "), QStringLiteral("deep work")},
        {QStringLiteral("deep work"), QStringLiteral("deep work")},
        {QStringLiteral("Deep\tWork\n\nNow"), QStringLiteral("deep work now")},
        {QStringLiteral("\u0085\ufeffOkul\u2028"), QStringLiteral("okul")},
        {QStringLiteral("a\u00a0\u3000b"), QStringLiteral("a b")},
        // No Turkish rules: dotless ı stays, I becomes i.
        {QStringLiteral("IŞIK ılık"), QStringLiteral("işik ılık")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(TaskTagIdentity::normalizeName(c.name), c.normalized);
    }
    for (const QString &blank : {QString(), QStringLiteral(" \t\r\n \u0085")}) {
        try {
            TaskTagIdentity::normalizeName(blank);
            ADD_FAILURE() << "blank name accepted";
        } catch (const ArgumentError &error) {
            EXPECT_EQ(error.name(), QStringLiteral("name"));
            EXPECT_EQ(error.message(), QStringLiteral("must not be blank"));
            // The error carries the name as it was passed in, not a trimmed one. QString treats
            // null and empty as equal, so the first case does not tell the two apart.
            EXPECT_EQ(error.invalidValue(), blank);
        }
    }
}

TEST(TaskTagIdentity, DerivesTheLinkIdFromBothEndpointsInOrder)
{
    const QString id = TaskTagIdentity::relationSyncId(QStringLiteral("task-1"), QStringLiteral("tag-1"));
    EXPECT_EQ(id, QStringLiteral("task-tag-link-v1:92d5ae9ea8b50a53bb45307805a12e50c79aa321e8556df09bfda8c5c25c3613"));
    // 17 characters of prefix, colon included, and 64 hex digits.
    EXPECT_EQ(id.size(), 81);
    // Both ids are trimmed before the derivation, so padding does not make a second link.
    EXPECT_EQ(TaskTagIdentity::relationSyncId(QStringLiteral(" \ttask-1\n"), QStringLiteral("tag-1 ")), id);
    // Swapping the endpoints gives another id: the order is part of the identity.
    EXPECT_EQ(TaskTagIdentity::relationSyncId(QStringLiteral("tag-1"), QStringLiteral("task-1")),
              QStringLiteral("task-tag-link-v1:30b4c5d7ebfa37fc557de497a0b8792661ce9ae5434ba2e4b3071f95e153e841"));
    // UTF-8 of non-ASCII ids.
    EXPECT_EQ(TaskTagIdentity::relationSyncId(QStringLiteral("görev"), QStringLiteral("etiket")),
              QStringLiteral("task-tag-link-v1:24109ec2514f38acbe6c0082888f721b19530736cb1c2dfd2437f5fa88d7e9ed"));
    // 256 characters is the longest id accepted; the next test goes one over.
    EXPECT_NO_THROW(TaskTagIdentity::relationSyncId(QString(256, u'a'), QString(256, u'b')));
}

TEST(TaskTagIdentity, RefusesBlankOrLongEndpointsTaskFirst)
{
    const QString tooLong(257, u'a');
    // Here the tag id is blank too, yet the error names the task id, which shows that it is
    // checked first. The last two calls pass a valid task id to reach the check of the tag id.
    expectIdentityRefused(QStringLiteral(" "), QStringLiteral(""), "taskSyncId", "must not be blank", QStringLiteral(" "));
    expectIdentityRefused(tooLong, QString(), "taskSyncId", "must be at most 256 characters", tooLong);
    expectIdentityRefused(QStringLiteral("t"), QStringLiteral("\u0085"), "tagSyncId", "must not be blank", QStringLiteral("\u0085"));
    expectIdentityRefused(QStringLiteral("t"), tooLong, "tagSyncId", "must be at most 256 characters", tooLong);
}

TEST(TaskTagIdentity, GroupsTagsByStoredNormalizedName)
{
    const std::vector<TaskTag> tags = {identityTag("1", QStringLiteral("Work")), identityTag("2", QStringLiteral("Home")),
                                       identityTag("3", QStringLiteral(" work"))};
    // Groups follow the first appearance of their name, not the alphabet: "work" comes before
    // "home". Within a group the tags keep the order of the list, so 1 stands before 3.
    const auto groups = TaskTagIdentity::groupByNormalizedName(tags);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].normalizedName, QStringLiteral("work"));
    ASSERT_EQ(groups[0].tags.size(), 2u);
    EXPECT_EQ(groups[0].tags[0].syncId(), QStringLiteral("1"));
    EXPECT_EQ(groups[0].tags[1].syncId(), QStringLiteral("3"));
    EXPECT_EQ(groups[1].normalizedName, QStringLiteral("home"));
    ASSERT_EQ(groups[1].tags.size(), 1u);
    EXPECT_EQ(groups[1].tags[0].syncId(), QStringLiteral("2"));
    EXPECT_TRUE(TaskTagIdentity::groupByNormalizedName({}).empty());
}
