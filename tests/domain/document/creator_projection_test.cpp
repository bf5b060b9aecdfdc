#include "domain/document/creator_document_snapshot.h"
#include "domain/document/creator_revision_projection.h"
#include "domain/document/document_sync_conflict_fingerprint.h"

#include "document_test_support.h"

#include <limits>

using namespace orvel;
using namespace orvel::document_test;

namespace {

const Instant kCreated = Instant::utc(2025, 1, 2, 3, 4, 5, 6);

CreatorIdeaTask ideaTask(qint64 id, const char *syncId, double sortOrder, std::optional<qint64> parentId = std::nullopt,
                     const char *title = "")
{
    CreatorIdeaTaskFields fields;
    fields.id = id;
    if (syncId)
        fields.syncId = q(syncId);
    fields.ideaId = 7;
    fields.parentId = parentId;
    fields.title = q(title);
    fields.sortOrder = sortOrder;
    fields.createdAt = kCreated;
    fields.blockType = CreatorIdeaBlockType::paragraph;
    return CreatorIdeaTask(fields);
}

// The sync ids of each column in snapshot order, with their depths.
QStringList outline(const DocumentRevisionSnapshot &snapshot)
{
    QStringList columns;
    for (const DocumentRevisionColumn &column : snapshot.columns()) {
        QStringList blocks;
        for (const DocumentRevisionBlock &block : column.blocks())
            blocks.push_back(*block.syncId() + QLatin1Char('@') + QString::number(block.depth()));
        columns.push_back(blocks.join(QLatin1Char(' ')));
    }
    return columns;
}

} // namespace

TEST(CreatorCanonicalRevision, OrdersRowsDepthFirstInTheirColumns)
{
    const QList<CreatorIdeaTask> rows = {
        ideaTask(3, "c", 2.0), ideaTask(12, "m", 1.0), ideaTask(4, "d", 0.5, 12), ideaTask(5, "e", 0.1, 12),
        ideaTask(6, "f", 0.0, 5), ideaTask(1, "b", 2.0), ideaTask(2, "a", 3.0),
    };
    const DocumentRevisionSnapshot inOne = creatorCanonicalRevision(std::nullopt, std::nullopt, rows, q("Fikir"));
    // Siblings with equal sort orders are ordered by sync id.
    EXPECT_EQ(outline(inOne), QStringList{q("m@0 e@1 f@2 d@1 b@0 c@0 a@0")});
    EXPECT_EQ(inOne.columns()[0].blocks()[0].key(), q("persisted:m"));
    EXPECT_EQ(inOne.title(), q("Fikir"));

    const Json layout = json("{\"count\":2.9,\"assignments\":{\"12\":1.7},\"weights\":[2]}");
    const DocumentRevisionSnapshot split = creatorCanonicalRevision(layout, q("gövde"), rows, q("Fikir"));
    EXPECT_EQ(outline(split), (QStringList{q("b@0 c@0 a@0"), q("m@0 e@1 f@2 d@1")}));
    EXPECT_EQ(split.columns()[0].weight(), 2.0);
    EXPECT_EQ(split.columns()[1].weight(), 1.0);
    EXPECT_EQ(split.legacyMarkdownBody(), q("gövde"));

    const DocumentRevisionSnapshot twoEmpty = creatorCanonicalRevision(json("{\"count\":2}"), std::nullopt, rows, q("x"));
    EXPECT_EQ(outline(twoEmpty), (QStringList{q("m@0 e@1 f@2 d@1 b@0 c@0 a@0"), QString()}));
}

TEST(CreatorCanonicalRevision, EmptyIdeaGivesEmptyColumns)
{
    const DocumentRevisionSnapshot none = creatorCanonicalRevision(std::nullopt, std::nullopt, {}, q("x"));
    EXPECT_EQ(none.encoded(), q("{\"version\":1,\"title\":\"x\",\"columns\":[{\"weight\":1.0,\"blocks\":[]}]}"));
    EXPECT_EQ(creatorCanonicalRevision(json("{\"count\":3,\"assignments\":null,\"weights\":null}"), std::nullopt, {}, q("x"))
                  .columns().size(), 3);
}

TEST(CreatorCanonicalRevision, RefusesBrokenIdsHierarchiesAndLayouts)
{
    struct Case {
        const char *name;
        std::optional<Json> layout;
        QList<CreatorIdeaTask> rows;
        const char *message;
    };
    CreatorIdeaTaskFields otherIdea;
    otherIdea.id = 9;
    otherIdea.syncId = q("z");
    otherIdea.ideaId = 8;
    const Case stateCases[] = {
        {"count below 1", json("{\"count\":0.5}"), {}, "Geçersiz belge sütun düzeni."},
        {"missing sync id", std::nullopt, {ideaTask(1, nullptr, 0)}, "Belge blok kimlikleri doğrulanamadı."},
        {"id below 1", std::nullopt, {ideaTask(0, "a", 0)}, "Belge blok kimlikleri doğrulanamadı."},
        {"repeated id", std::nullopt, {ideaTask(1, "a", 0), ideaTask(1, "b", 0)}, "Belge blok kimlikleri doğrulanamadı."},
        {"repeated sync id", std::nullopt, {ideaTask(1, "a", 0), ideaTask(2, "a", 0)}, "Belge blok kimlikleri doğrulanamadı."},
        {"infinite sort order", std::nullopt, {ideaTask(1, "a", std::numeric_limits<double>::infinity())},
         "Belge blok kimlikleri doğrulanamadı."},
        {"two ideas", std::nullopt, {ideaTask(1, "a", 0), CreatorIdeaTask(otherIdea)}, "Belge blok kimlikleri doğrulanamadı."},
        {"missing parent", std::nullopt, {ideaTask(1, "a", 0), ideaTask(2, "b", 0, 99)}, "Belge hiyerarşisi doğrulanamadı."},
        {"own parent", std::nullopt, {ideaTask(1, "a", 0), ideaTask(2, "b", 0, 2)}, "Belge hiyerarşisi bağlantısız."},
        {"cycle", std::nullopt, {ideaTask(1, "a", 0, 2), ideaTask(2, "b", 0, 1)}, "Belge hiyerarşisi bağlantısız."},
        {"assignment beyond count", json("{\"count\":2,\"assignments\":{\"1\":2}}"), {ideaTask(1, "a", 0)}, "Geçersiz sütun ataması."},
        {"negative assignment", json("{\"assignments\":{\"1\":-1}}"), {ideaTask(1, "a", 0)}, "Geçersiz sütun ataması."},
    };
    for (const auto &c : stateCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(thrownMessage<StateError>([&] { creatorCanonicalRevision(c.layout, std::nullopt, c.rows, q("x")); }),
                  q(c.message));
    }
    for (const char *layout : {"{\"count\":\"2\"}", "{\"assignments\":[]}", "{\"assignments\":{\"1\":\"0\"}}",
                               "{\"weights\":{}}", "{\"weights\":[\"1\"]}"}) {
        SCOPED_TRACE(layout);
        EXPECT_THROW(creatorCanonicalRevision(json(layout), std::nullopt, {ideaTask(1, "a", 0)}, q("x")), TypeError);
    }
    for (const char *layout : {"{\"weights\":[0]}", "{\"weights\":[-2]}"}) {
        EXPECT_EQ(thrownMessage<FormatError>([&] { creatorCanonicalRevision(json(layout), std::nullopt, {}, q("x")); }),
                  q("Belge kurtarma kopyası geçersiz veya desteklenmiyor."));
    }
    // An unused weight position is never read.
    EXPECT_NO_THROW(creatorCanonicalRevision(json("{\"weights\":[1,\"x\"]}"), std::nullopt, {}, q("x")));

    CreatorIdeaTaskFields lowPriority;
    lowPriority.id = 1;
    lowPriority.syncId = q("a");
    lowPriority.priority = 0;
    EXPECT_EQ(thrownMessage<FormatError>([&] {
                  creatorCanonicalRevision(std::nullopt, std::nullopt, {CreatorIdeaTask(lowPriority)}, q("x"));
              }),
              q("Belge kurtarma kopyası geçersiz veya desteklenmiyor."));
}

TEST(CreatorDocumentSnapshot, WritesRowsSortedByIdAsArrays)
{
    CreatorIdeaTaskFields full;
    full.id = 5;
    full.syncId = q("s");
    full.ideaId = 7;
    full.parentId = 2;
    full.title = q("Başlık \"1\"");
    full.isCompleted = true;
    full.sortOrder = 1;
    full.createdAt = Instant::fromMicrosecondsSinceEpoch(1700000000123456, true);
    full.blockType = CreatorIdeaBlockType::todo;
    full.priority = 4;
    full.plannedDate = Instant::local(2025, 3, 5);
    full.textFormat = DocumentTextFormat(1);
    CreatorIdeaTaskFields unsaved;
    unsaved.ideaId = 7;
    unsaved.sortOrder = 0.5;
    unsaved.createdAt = Instant::fromMicrosecondsSinceEpoch(0, true);
    unsaved.blockType = CreatorIdeaBlockType::paragraph;
    const QList<CreatorIdeaTask> rows = {CreatorIdeaTask(full), ideaTask(2, "p", 0), CreatorIdeaTask(unsaved)};
    const char *expected =
        "[[null,7,null,\"\",null,null,false,0.5,0,\"paragraph\",3,null],"
        "[2,7,null,\"\",null,null,false,0.0,1735787045006000,\"paragraph\",3,null],"
        "[5,7,2,\"Başlık \\\"1\\\"\",{\"version\":1,\"heading\":1,\"runs\":[]},null,true,1.0,1700000000123456,\"todo\",4,[2025,3,5]]]";
    EXPECT_EQ(creatorDocumentSnapshot(rows), q(expected));
    EXPECT_EQ(creatorDocumentSnapshot({rows[2], rows[0], rows[1]}), q(expected));
    EXPECT_EQ(creatorDocumentSnapshot({}), q("[]"));
}

TEST(DocumentSyncConflictFingerprint, DigestsTheEightValuesInOrder)
{
    // The independent digest of the literal array text.
    EXPECT_EQ(documentSyncConflictFingerprint({}), sha256Of("[null,null,null,null,null,null,null,null]"));
    const QMap<QString, std::optional<QString>> values = {
        {q("remote_change_json"), q("{\"a\":1}")}, {q("owner_sync_id"), q("s1")}, {q("title"), q("Çakışma")},
        {q("owner_created_at"), std::nullopt},     {q("ignored"), q("x")},
    };
    const QString print = documentSyncConflictFingerprint(values);
    EXPECT_EQ(print, sha256Of("[\"s1\",null,null,null,\"Çakışma\",null,null,\"{\\\"a\\\":1}\"]"));
    EXPECT_EQ(print.size(), 64);
    QMap<QString, std::optional<QString>> withoutTitle = values;
    withoutTitle.remove(q("title"));
    QMap<QString, std::optional<QString>> nullTitle = values;
    nullTitle[q("title")] = std::nullopt;
    EXPECT_EQ(documentSyncConflictFingerprint(withoutTitle), documentSyncConflictFingerprint(nullTitle));
    EXPECT_NE(documentSyncConflictFingerprint(withoutTitle), print);
}
