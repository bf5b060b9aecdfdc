/*
 * Exercises one store through string keys of three kinds: the template library, an idea's column
 * layout and an idea's editor position. A write takes the new value together with the value the
 * caller last read, and the store refuses it when the stored state no longer agrees with that
 * reading. The tests therefore write, read back, and pass the reading on as the next expectation.
 * Refusals are checked by dumping the affected tables before and after, and by comparing the full
 * error text. The budget tests build documents of exactly the permitted size and then add one
 * byte.
 */
#include "data/repositories/creator_test_data.h"
#include "data/repositories/sqlite_creator_workspace_store.h"

#include "core/database/sqlite/sql_transaction.h"
#include "core/errors/errors.h"
#include "domain/models/creator/creator_workspace_test_support.h"
#include "domain/models/creator/templates/creator_template_codec.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::errorMessageOf;

// 1024 * 1024 bytes. The template and layout budget tests both hit this number exactly, then
// exceed it by one.
constexpr std::size_t kBudget = 1048576;
// The messages are compared as whole strings, so a change of wording in the store must be repeated
// here.
const QString kTemplateConflict = u"Şablon başka cihazda değişti. Yeniden yükleyip deneyin."_s;
const QString kLayoutConflict = u"Sütun düzeni başka cihazda değişti. Güncel düzeni yükleyin."_s;
const QString kOwnerChanged = u"Belgenin yerel konum kimliği değişti."_s;
// The ids sort in the order A, B, C, which lets the first test expect A's row before B's under
// ORDER BY sync_id.
const QString kIdA = u"0f8fad5b-d9cb-469f-a165-70867728950e"_s;
const QString kIdB = u"7c9e6679-7425-40de-944b-e07fc1f90ae7"_s;
const QString kIdC = u"9b2e1a3c-0000-4000-8000-000000000001"_s;

Json parsed(const char *text) { return parseJson(QString::fromUtf8(text)); }

// Sets a title and a fixed creation time and leaves the other members at their defaults, so two
// blocks with the same title encode alike.
CreatorIdeaDocumentBlock templateBlock(const QString &title)
{
    CreatorIdeaDocumentBlock block;
    block.title = title;
    block.createdAt = Instant::utc(2024, 5, 1, 10);
    return block;
}

// The timestamps are constants, so two templates with the same id, name, blocks and layout encode
// to the same JSON. The merge tests rely on this: a template built with another name differs in
// its name and in nothing else.
CreatorTemplate workspaceTemplate(const QString &id, const QString &name,
                                  QList<CreatorIdeaDocumentBlock> blocks = {templateBlock(u"Giriş"_s)},
                                  std::optional<CreatorTemplateLayout> layout = std::nullopt)
{
    return CreatorTemplate({.id = id,
                            .name = name,
                            .blocks = std::move(blocks),
                            .layout = std::move(layout),
                            .createdAt = Instant::utc(2024, 5, 1, 10),
                            .updatedAt = Instant::utc(2024, 5, 2, 10)});
}

Json library(const QList<CreatorTemplate> &templates) { return CreatorTemplateCodec::encode(templates); }

class CreatorWorkspaceStoreTest : public ::testing::Test {
protected:
    // Rows are addressed by numeric id in the keys but stored under the sync id, so expected texts
    // have to look the sync id up.
    QString ideaSyncId(qint64 ideaId)
    {
        return db.value(u"SELECT sync_id FROM creator_content_ideas WHERE id = ?"_s, {ideaId}).toText();
    }
    QString blockSyncId(qint64 blockId)
    {
        return db.value(u"SELECT sync_id FROM creator_idea_tasks WHERE id = ?"_s, {blockId}).toText();
    }
    QString storedText(const QString &syncId)
    {
        return db.value(u"SELECT document_json FROM creator_workspace_documents WHERE sync_id = ?"_s, {syncId}).toText();
    }
    // The tables a refused write must leave exactly as they were.
    QStringList tables()
    {
        // The outbox and the deletion records are included because a refused write that left a
        // trace there would still have side effects. Comparing two of these lists catches a
        // changed row as well as an added or removed one.
        return data.dump(u"creator_workspace_documents"_s) + data.dump(u"creator_definition_deletions"_s)
               + data.dump(u"app_settings"_s) + data.dump(u"sync_outbox"_s);
    }
    QString layoutKey(qint64 ideaId) { return u"layout:"_s + QString::number(ideaId); }
    QString positionKey(qint64 ideaId) { return u"editor-position:"_s + QString::number(ideaId); }

    // Members are constructed from top to bottom, and both the data helper and the store are built
    // from the database, so it has to stay first.
    testing::PlannerTestDatabase db;
    testing::CreatorTestData data{db};
    // The fixed clock makes the created_at column predictable: 08:30 on 1 June 2024 is expected as
    // 2024-06-01T08:30:00.000Z.
    SqliteCreatorWorkspaceStore store{db.database(), [] { return Instant::utc(2024, 6, 1, 8, 30); }};
};

// Covers the stored form as well as the round trip: a library of two templates becomes two rows,
// and reading joins them into one library again.
TEST_F(CreatorWorkspaceStoreTest, TemplatesRoundTripByteForByteAsOneRowEach)
{
    const CreatorTemplate plain = workspaceTemplate(kIdA, u"Video planı"_s);
    // One template has a layout and the other has none, so both forms go through encoding, storage
    // and decoding.
    const CreatorTemplate wide = workspaceTemplate(kIdB, u"İki sütun"_s, {templateBlock(u"a"_s), templateBlock(u"b"_s)},
                                                   CreatorTemplateLayout(2, {1.0, 2.5}, {1, 1}));
    const Json saved = library({plain, wide});
    // No expected value is passed because nothing has been read or stored yet. Later writes pass
    // the library they started from.
    store.write(u"templates"_s, saved, std::nullopt);

    EXPECT_EQ(writeJson(*store.read(u"templates"_s)), writeJson(saved));
    const auto rows = db.query(u"SELECT sync_id, document_json, created_at, package_seed FROM creator_workspace_documents "
                               u"ORDER BY sync_id"_s);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text(u"sync_id"_s), u"creator-template:"_s + kIdA);
    // The row wraps the template's own JSON in an object that names its kind. The comparison is on
    // text, so the order of the keys matters too.
    EXPECT_EQ(rows[0].text(u"document_json"_s), u"{\"kind\":\"template\",\"template\":"_s + writeJson(plain.toJson()) + u"}"_s);
    // This is the time of the store's clock. The template's own creation time, 1 May, stays inside
    // the document.
    EXPECT_EQ(rows[0].text(u"created_at"_s), u"2024-06-01T08:30:00.000Z"_s);
    EXPECT_EQ(rows[0].integer(u"package_seed"_s), 0);
    EXPECT_EQ(rows[1].text(u"sync_id"_s), u"creator-template:"_s + kIdB);
    EXPECT_EQ(CreatorTemplateCodec::decode(*store.read(u"templates"_s)), (QList<CreatorTemplate>{plain, wide}));

    // The stored document is what the read compares with, so the same library writes nothing.
    EXPECT_EQ(db.rowsWrittenBy([&] { store.write(u"templates"_s, saved, saved); }), 0);
}

// Each case starts from the library {A, B} stored here; `elsewhere` then replaces what another
// device changed, and the write goes from `expected` to `next`.
TEST_F(CreatorWorkspaceStoreTest, TheLibraryMergesTemplateByTemplate)
{
    const CreatorTemplate a = workspaceTemplate(kIdA, u"Video planı"_s);
    const CreatorTemplate b = workspaceTemplate(kIdB, u"Podcast"_s);
    const CreatorTemplate aHere = workspaceTemplate(kIdA, u"Video planı 2"_s);
    const CreatorTemplate bElsewhere = workspaceTemplate(kIdB, u"Podcast (tablet)"_s);
    const CreatorTemplate bHere = workspaceTemplate(kIdB, u"Podcast 2"_s);
    const CreatorTemplate added = workspaceTemplate(kIdC, u"Kısa video"_s);
    // `next` is what this device tries to write, `failure` is empty when the write should succeed,
    // and `stored` is the library that should be there afterwards in either case.
    struct Case {
        const char *name;
        QList<CreatorTemplate> elsewhere;
        QList<CreatorTemplate> next;
        QString failure;
        QList<CreatorTemplate> stored;
    };
    // The decision is taken for each template from three versions: expected, next and stored. In
    // the second case A goes from a to aHere while a is still stored, so it is written; B is the
    // same in expected and next, so bElsewhere is left alone. In the fourth case A is changed here
    // while the stored version already differs from the expected one, so it fails even though both
    // sides made the same change.
    const Case cases[] = {
        {"an unchanged library keeps another device's change", {a, bElsewhere}, {a, b}, {}, {a, bElsewhere}},
        {"a local change keeps another device's change to another template", {a, bElsewhere}, {aHere, b}, {},
         {aHere, bElsewhere}},
        {"removing a template that changed elsewhere fails", {a, bElsewhere}, {a}, kTemplateConflict, {a, bElsewhere}},
        {"the same change on both sides still fails", {aHere, b}, {aHere, b}, kTemplateConflict, {aHere, b}},
        {"a conflict later in the library rolls back the change before it", {a, bElsewhere}, {aHere, bHere},
         kTemplateConflict, {a, bElsewhere}},
        {"a new template is added beside the others", {a, b}, {a, b, added}, {}, {a, b, added}},
        {"a removal unchanged elsewhere deletes the row", {a, b}, {b}, {}, {b}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are emptied so that no case inherits rows or remembered deletions. The
        // deletion count after the loop therefore reflects the last case alone, which has to
        // remain the one that removes A.
        db.execute(u"DELETE FROM creator_workspace_documents"_s);
        db.execute(u"DELETE FROM creator_definition_deletions"_s);
        const Json expected = library({a, b});
        store.write(u"templates"_s, expected, std::nullopt);
        // Plays the other device: it starts from the same library and gets in first. Where
        // `elsewhere` is {a, b} this write changes nothing.
        store.write(u"templates"_s, library(c.elsewhere), expected);
        // Taken after the other device's write, so the comparison below isolates what the refused
        // write did.
        const QStringList before = tables();
        if (c.failure.isEmpty()) {
            // `expected` is still {a, b}, even when the other device has moved the stored library
            // on. That staleness is what the merge has to resolve.
            store.write(u"templates"_s, library(c.next), expected);
        } else {
            EXPECT_EQ(errorMessageOf<StateError>([&] { store.write(u"templates"_s, library(c.next), expected); }),
                      c.failure);
            // For the case with two local changes this proves the rollback: A alone could have
            // been written, but the conflict on B must leave a in place.
            EXPECT_EQ(tables(), before);
        }
        // Runs after success and failure alike, so a refused write must also leave the library
        // readable as the other device wrote it.
        EXPECT_EQ(writeJson(*store.read(u"templates"_s)), writeJson(library(c.stored)));
    }
    // A removal is remembered, so a package cannot bring the template back.
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM creator_definition_deletions WHERE entity_type = "
                       u"'creator_workspace_documents' AND sync_id = ? AND origin = 'local'"_s,
                       {u"creator-template:"_s + kIdA}),
              1);
}

// The seed belongs to the row, not to the library: writing a library back must not clear it on
// templates that were merely carried along.
TEST_F(CreatorWorkspaceStoreTest, APackageTemplateKeepsItsSeedUntilItsContentChangesHere)
{
    const CreatorTemplate a = workspaceTemplate(kIdA, u"Video planı"_s);
    const CreatorTemplate b = workspaceTemplate(kIdB, u"Podcast"_s);
    const Json received = library({a, b});
    store.write(u"templates"_s, received, std::nullopt);
    // Sets the seed directly in the table, because the store's own write leaves it at 0, as the
    // first test shows.
    db.execute(u"UPDATE creator_workspace_documents SET package_seed = 1"_s);
    const auto seedOf = [&](const QString &id) {
        return db.count(u"SELECT package_seed FROM creator_workspace_documents WHERE sync_id = ?"_s,
                        {u"creator-template:"_s + id});
    };

    // A is passed again unchanged and keeps seed 1. B gets a new name, so its row is rewritten and
    // its seed falls back to 0.
    const Json renamedB = library({a, workspaceTemplate(kIdB, u"Podcast 2"_s)});
    store.write(u"templates"_s, renamedB, received);
    EXPECT_EQ(seedOf(kIdA), 1);
    EXPECT_EQ(seedOf(kIdB), 0);
}

// The library as stored is passed as the expected value, so the refusals come from the content and
// not from a conflict.
TEST_F(CreatorWorkspaceStoreTest, RefusedTemplatesLeaveTheTablesAsTheyWere)
{
    const Json stored = library({workspaceTemplate(kIdA, u"Video planı"_s)});
    store.write(u"templates"_s, stored, std::nullopt);
    const QStringList before = tables();

    Json completedParagraph = stored;
    // Changes one field inside otherwise valid JSON, to reach the check on a block's contents
    // rather than the one on the library's shape.
    completedParagraph["templates"][0]["blocks"][0]["is_completed"] = true;
    EXPECT_EQ(errorMessageOf<FormatError>([&] { store.write(u"templates"_s, completedParagraph, stored); }),
              u"creator_workspace_documents.document.template.blocks metadata geçersiz."_s);
    // Here the templates are a string instead of a list. A library of the wrong shape raises
    // ArgumentError, while a bad field inside a template raises FormatError.
    EXPECT_THROW(store.write(u"templates"_s, Json{{"version", 1}, {"templates", "hepsi"}}, stored), ArgumentError);
    EXPECT_EQ(tables(), before);
}

// A template without a layout travels with "template_layout": null, so its payload is the
// larger of the two sizes that must fit the budget.
TEST_F(CreatorWorkspaceStoreTest, ATemplateFillsTheBudgetExactlyAndOneByteMoreIsRefused)
{
    // Rebuilds the payload whose size is limited and measures it in UTF-8 bytes. The created_at
    // used here has 27 characters, against the 24 of the stored form, so measuring with the stored
    // time would give a result three bytes smaller.
    const auto payloadBytes = [](const QString &id, const Json &templateJson) {
        Json payload = Json::object();
        payload["payload_version"] = 1;
        payload["sync_id"] = jsonString(u"creator-template:"_s + id);
        payload["document"] = Json{{"kind", "template"}, {"template", templateJson}};
        payload["template_layout"] = nullptr;
        payload["created_at"] = "9999-12-31T23:59:59.999999Z";
        return writeJsonUtf8(payload).size();
    };
    // Blocks of 10,000 characters, the last one shortened to land on the limit.
    const auto bytesWith = [&](const QList<CreatorIdeaDocumentBlock> &blocks) {
        return payloadBytes(kIdA, workspaceTemplate(kIdA, u"Büyük"_s, blocks).toJson());
    };
    // The filler is plain ASCII, so one character is one byte, and removing or adding characters
    // moves the size by exactly that many bytes.
    const CreatorIdeaDocumentBlock longest = templateBlock(QString(10000, u'x'));
    // The difference between two blocks and one is the cost of each further block, including the
    // comma and the field names around the title.
    const std::size_t perBlock = bytesWith({longest, longest}) - bytesWith({longest});
    // With r bytes left after the first block and p bytes per further block, r / p more still fit.
    // Adding 2 counts the first block and one that goes past the limit, so the total is always too
    // large, by at least one and at most p bytes.
    QList<CreatorIdeaDocumentBlock> blocks(qsizetype((kBudget - bytesWith({longest})) / perBlock + 2), longest);
    const std::size_t over = payloadBytes(kIdA, workspaceTemplate(kIdA, u"Büyük"_s, blocks).toJson()) - kBudget;
    // Shortens only the last title by the excess. The list must overshoot first, since characters
    // can be taken off here but none are added.
    blocks.last().title.chop(qsizetype(over));
    const CreatorTemplate full = workspaceTemplate(kIdA, u"Büyük"_s, blocks);
    // Checks the arithmetic above. If a block's cost were not constant, the size would miss the
    // limit and the accept and refuse steps below would prove nothing.
    ASSERT_EQ(payloadBytes(kIdA, full.toJson()), kBudget);

    const Json saved = library({full});
    store.write(u"templates"_s, saved, std::nullopt);
    EXPECT_EQ(writeJson(*store.read(u"templates"_s)), writeJson(saved));

    const QStringList before = tables();
    // One more ASCII character is one more byte, giving 1048577. The accepted template is the
    // expected value, so nothing but the size stands in the way.
    blocks.last().title.append(u'y');
    const Json oneByteOver = library({workspaceTemplate(kIdA, u"Büyük"_s, blocks)});
    EXPECT_EQ(errorMessageOf<FormatError>([&] { store.write(u"templates"_s, oneByteOver, saved); }),
              u"creator_workspace_documents payload en fazla 1048576 byte olabilir."_s);
    EXPECT_EQ(tables(), before);
}

// Callers speak in row ids and the store keeps sync ids, so a layout is translated on the way in
// and again on the way out. The steps below build on one another: the layout stored first is the
// expected value of the later writes.
TEST_F(CreatorWorkspaceStoreTest, ALayoutIsStoredBySyncIdAndReadByTheIdeasCurrentBlocks)
{
    const qint64 idea = data.idea(u"Video"_s);
    const qint64 first = data.block(idea, u"Giriş"_s);
    const qint64 second = data.block(idea, u"Sonuç"_s);
    const qint64 elsewhere = data.block(data.idea(u"Başka"_s), u"x"_s);
    // A layout that was never written reads as no value, not as an empty layout. A first write
    // therefore passes no expected value.
    EXPECT_EQ(store.read(layoutKey(idea)), std::nullopt);

    // Mixes two valid assignments with a block of another idea, an id without a block and an
    // unknown field. The write is accepted and drops these extras instead of refusing them.
    Json value = parsed(R"({"count":2,"weights":[1,2.5],"assignments":{},"ignored":true})");
    value["assignments"][std::to_string(first)] = 0;
    value["assignments"][std::to_string(second)] = 1;
    value["assignments"][std::to_string(elsewhere)] = 1;
    value["assignments"]["999"] = 0;
    store.write(layoutKey(idea), value, std::nullopt);

    const QString syncId = u"creator-layout:"_s + ideaSyncId(idea);
    const QString stored = storedText(syncId);
    // The assignments are keyed by sync id and contain just the two blocks of this idea. Text is
    // compared, so the order of the fields and the form of the numbers, 1 and 2.5, are fixed as
    // well.
    EXPECT_EQ(stored, u"{\"kind\":\"layout\",\"idea_sync_id\":\""_s + ideaSyncId(idea)
                          + u"\",\"count\":2,\"weights\":[1,2.5],\"assignments\":{\""_s + blockSyncId(first)
                          + u"\":0,\""_s + blockSyncId(second) + u"\":1}}"_s);
    EXPECT_EQ(db.value(u"SELECT created_at FROM creator_workspace_documents WHERE sync_id = ?"_s, {syncId}),
              SqlValue(u"2024-06-01T08:30:00.000Z"_s));

    const std::optional<Json> read = store.read(layoutKey(idea));
    ASSERT_TRUE(read);
    // The same layout comes back keyed by row id, with the stored text added as a string under
    // `_wire`. That string is what a later write compares with the row, so a caller has to hand it
    // back untouched.
    EXPECT_EQ(writeJson(*read), u"{\"kind\":\"layout\",\"idea_sync_id\":\""_s + ideaSyncId(idea)
                                    + u"\",\"count\":2,\"weights\":[1,2.5],\"assignments\":{\""_s
                                    + QString::number(first) + u"\":0,\""_s + QString::number(second)
                                    + u"\":1},\"_wire\":"_s + writeJson(jsonString(stored)) + u"}"_s);
    // Writing back what was read stores nothing new.
    EXPECT_EQ(db.rowsWrittenBy([&] { store.write(layoutKey(idea), *read, read); }), 0);

    // A deleted block drops out of the read; the wire text stays the stored one, so it still
    // serves as the expected layout.
    db.execute(u"DELETE FROM creator_idea_tasks WHERE id = ?"_s, {second});
    const std::optional<Json> afterDelete = store.read(layoutKey(idea));
    ASSERT_TRUE(afterDelete);
    // Only the first block remains in the reading, while the stored text still names both.
    EXPECT_EQ(writeJson((*afterDelete)["assignments"]), u"{\""_s + QString::number(first) + u"\":0}"_s);
    EXPECT_EQ((*afterDelete)["_wire"], jsonString(stored));
    // Has no assignments field at all, which is accepted and stored as an empty object.
    Json oneColumn = parsed(R"({"count":1,"weights":[1]})");
    // Succeeds although the assignments in `afterDelete` no longer match the row, because the
    // check goes by `_wire`.
    store.write(layoutKey(idea), oneColumn, afterDelete);
    EXPECT_EQ(storedText(syncId), u"{\"kind\":\"layout\",\"idea_sync_id\":\""_s + ideaSyncId(idea)
                                      + u"\",\"count\":1,\"weights\":[1],\"assignments\":{}}"_s);
}

// A layout of many blocks is remapped through an index of its assignments, not the ordered
// map's search: every block keeps its own column both ways, in the idea's block order.
TEST_F(CreatorWorkspaceStoreTest, ALargeLayoutKeepsEveryBlocksColumnBothWays)
{
    const qint64 idea = data.idea(u"Video"_s);
    std::vector<qint64> blocks;
    for (int i = 0; i < 40; ++i)
        blocks.push_back(data.block(idea, u"Blok "_s + QString::number(i)));
    const qint64 elsewhere = data.block(data.idea(u"Başka"_s), u"x"_s);
    // Since 7 leaves remainder 1 when divided by 3, the columns run 0, 1, 2, 0 and so on.
    // Neighbouring blocks get different columns, so an assignment shifted by one block would show.
    const auto columnOf = [](std::size_t i) { return int(i * 7 % 3); };

    // The caller's assignments in reverse order, with a block of another idea and one that is gone.
    Json value = parsed(R"({"count":3,"weights":[1,1,1],"assignments":{}})");
    value["assignments"][std::to_string(elsewhere)] = 2;
    // Counting down with the test before the decrement visits 39 to 0 and ends without wrapping
    // the unsigned index.
    for (std::size_t i = blocks.size(); i-- > 0;)
        value["assignments"][std::to_string(blocks[i])] = columnOf(i);
    value["assignments"]["999999"] = 1;
    store.write(layoutKey(idea), value, std::nullopt);

    const Json stored = parseJson(storedText(u"creator-layout:"_s + ideaSyncId(idea)));
    const std::optional<Json> read = store.read(layoutKey(idea));
    ASSERT_TRUE(read);
    // Copying the entries into vectors makes the comparison depend on their order as well as on
    // their values.
    std::vector<std::pair<std::string, Json>> storedEntries, readEntries;
    for (auto entry = stored["assignments"].begin(); entry != stored["assignments"].end(); ++entry)
        storedEntries.emplace_back(entry.key(), entry.value());
    for (auto entry = (*read)["assignments"].begin(); entry != (*read)["assignments"].end(); ++entry)
        readEntries.emplace_back(entry.key(), entry.value());
    std::vector<std::pair<std::string, Json>> bySyncId, byRowId;
    // Builds the expected lists in the order the blocks were created, the opposite of the order in
    // which the assignments were passed in.
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        bySyncId.emplace_back(jsonString(blockSyncId(blocks[i])), columnOf(i));
        byRowId.emplace_back(std::to_string(blocks[i]), columnOf(i));
    }
    EXPECT_EQ(storedEntries, bySyncId);
    EXPECT_EQ(readEntries, byRowId);

    // What was read writes back as nothing new; one block moved is stored, and only that.
    EXPECT_EQ(db.rowsWrittenBy([&] { store.write(layoutKey(idea), *read, read); }), 0);
    Json moved = *read;
    // Block 20 is in column 2, because 20 * 7 = 140 leaves remainder 2, and so it moves to column
    // 0. The index matters: a block in column 1 would get 2 - 1 = 1 and not move at all.
    moved["assignments"][std::to_string(blocks[20])] = 2 - columnOf(20) % 3;
    store.write(layoutKey(idea), moved, read);
    const std::optional<Json> after = store.read(layoutKey(idea));
    ASSERT_TRUE(after);
    Json expected = (*read)["assignments"];
    expected[std::to_string(blocks[20])] = 2 - columnOf(20) % 3;
    // Starts from the earlier reading with one entry replaced, so a change to another block's
    // column would fail here.
    EXPECT_EQ((*after)["assignments"], expected);
}

// A write must show the stored text it was based on. Having the same columns is not enough, yet
// the text may be spelled differently as long as it is equal as JSON.
TEST_F(CreatorWorkspaceStoreTest, LayoutWritesCheckWhatTheCallerRead)
{
    const qint64 idea = data.idea(u"Video"_s);
    const Json two = parsed(R"({"count":2,"weights":[1,1],"assignments":{}})");
    const Json three = parsed(R"({"count":3,"weights":[1,1,1],"assignments":{}})");
    struct Case {
        const char *name;
        // A function rather than a value, because two cases need the stored layout, which does not
        // exist until the loop has written it.
        std::function<std::optional<Json>()> expected;
        QString failure;
    };
    // Every case starts from the layout `two` stored, and writes `three`.
    const Case cases[] = {
        {"nothing expected while a layout exists", [] { return std::nullopt; }, kLayoutConflict},
        {"an expected layout without its wire text", [&] { return two; }, kLayoutConflict},
        {"a stale wire text", [&] { return Json{{"_wire", R"({"kind":"layout"})"}}; }, kLayoutConflict},
        {"the wire text written differently but equal as JSON",
         [&] {
             // Turns the weights into [1.0,1.0], which is another text but the same numbers.
             const QString stored = storedText(u"creator-layout:"_s + ideaSyncId(idea));
             return Json{{"_wire", jsonString(writeJson(parseJson(stored)).replace(u"[1,1]"_s, u"[1.0,1.0]"_s))}};
         },
         {}},
        {"the layout as read", [&] { return store.read(layoutKey(idea)); }, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the row so that the following write, which expects no layout, is accepted again
        // in each round.
        db.execute(u"DELETE FROM creator_workspace_documents"_s);
        store.write(layoutKey(idea), two, std::nullopt);
        // Has to be evaluated after `two` is stored and before the write under test, as a caller's
        // reading would be.
        const std::optional<Json> expected = c.expected();
        const QStringList before = tables();
        if (c.failure.isEmpty()) {
            store.write(layoutKey(idea), three, expected);
            EXPECT_EQ((*store.read(layoutKey(idea)))["count"], 3);
        } else {
            EXPECT_EQ(errorMessageOf<StateError>([&] { store.write(layoutKey(idea), three, expected); }), c.failure);
            EXPECT_EQ(tables(), before);
        }
    }
}

// Validation alone and an actual write must give the same answer, so a caller can check a layout
// first and rely on the result.
TEST_F(CreatorWorkspaceStoreTest, InvalidLayoutsAreRefusedByWriteAndValidationAlike)
{
    const qint64 idea = data.idea(u"Video"_s);
    const qint64 block = data.block(idea, u"Giriş"_s);
    // With a count of 1 the only column is 0, so assigning a block to column 1 is just outside the
    // range.
    Json pastLastColumn = parsed(R"({"count":1,"weights":[1],"assignments":{}})");
    pastLastColumn["assignments"][std::to_string(block)] = 1;
    struct Case {
        const char *name;
        qint64 ideaId;
        Json value;
        QString message;
    };
    const Case cases[] = {
        {"a missing idea", 999, parsed(R"({"count":1,"weights":[1]})"), u"İçerik artık yok."_s},
        {"no count", idea, parsed(R"({"weights":[1]})"),
         u"creator_workspace_documents.document.count pozitif tam sayı olmalı."_s},
        {"a weight of zero", idea, parsed(R"({"count":1,"weights":[0]})"),
         u"creator_workspace_documents.document.weights pozitif sonlu sayılar olmalı."_s},
        {"a block past the last column", idea, pastLastColumn,
         u"creator_workspace_documents.document.assignments kararlı sync_id ve sütun değeri içermeli."_s},
    };
    const QStringList before = tables();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Catches the common error base class, so these cases fix the message and not the exact
        // type. A call that goes through returns a marker, which then fails the comparison with
        // readable text.
        const auto messageOf = [](const std::function<void()> &call) {
            try {
                call();
            } catch (const OrvelError &error) {
                return error.message();
            }
            return u"(accepted)"_s;
        };
        EXPECT_EQ(messageOf([&] { store.validateLayout(c.ideaId, c.value); }), c.message);
        EXPECT_EQ(messageOf([&] { store.write(layoutKey(c.ideaId), c.value, std::nullopt); }), c.message);
    }
    EXPECT_EQ(tables(), before);
    // A valid layout passes validation without being stored, as the dump after it confirms.
    EXPECT_NO_THROW(store.validateLayout(idea, parsed(R"({"count":1,"weights":[1]})")));
    EXPECT_EQ(tables(), before);
    // A layout key needs a number after the colon. Letters or nothing there raise an error on
    // reading and on writing, whereas a malformed position key simply reads as no value.
    EXPECT_THROW(store.read(u"layout:abc"_s), FormatError);
    EXPECT_THROW(store.write(u"layout:"_s, parsed(R"({"count":1,"weights":[1]})"), std::nullopt), FormatError);
}

// The envelope of a layout is its wire payload, so its budget is the envelope's exactly.
TEST_F(CreatorWorkspaceStoreTest, ALayoutFillsTheBudgetExactlyAndOneByteMoreIsRefused)
{
    const qint64 idea = data.idea(u"Video"_s);
    const QString syncId = u"creator-layout:"_s + ideaSyncId(idea);
    // What the store keeps for `value`: its columns, no block assignments.
    const auto documentOf = [&](const Json &value) {
        // The order of the fields has to match the stored form, because the result is compared
        // with the stored text further down.
        return Json{{"kind", "layout"}, {"idea_sync_id", jsonString(ideaSyncId(idea))}, {"count", value["count"]},
                    {"weights", value["weights"]}, {"assignments", Json::object()}};
    };
    const auto envelopeBytes = [&](const Json &value) { return workspace_test::envelopeBytes(syncId, documentOf(value)); };
    // Receives the measuring function and must return columns whose envelope has exactly the
    // requested size. The assertion after it confirms that before the limit is tested.
    const Json value = workspace_test::columnsFilling(kBudget, envelopeBytes);
    ASSERT_EQ(envelopeBytes(value), kBudget);

    store.write(layoutKey(idea), value, std::nullopt);
    EXPECT_EQ(storedText(syncId), writeJson(documentOf(value)));
    const std::optional<Json> read = store.read(layoutKey(idea));
    ASSERT_TRUE(read);
    // The largest accepted layout must also come back with its complete text, since that is the
    // expected value for the next write.
    EXPECT_EQ((*read)["_wire"], jsonString(writeJson(documentOf(value))));

    const QStringList before = tables();
    Json oneByteOver = value;
    // The single extra byte has to come from a longer number: another weight would add at least a
    // comma and a digit, which is two bytes.
    oneByteOver["weights"].back() = workspace_test::kWideLayoutWeight * 10;
    EXPECT_EQ(errorMessageOf<FormatError>([&] { store.write(layoutKey(idea), oneByteOver, read); }),
              u"Şablon veya sütun düzeni 1 MiB bütçesini aşıyor."_s);
    EXPECT_EQ(tables(), before);
}

// The variants that take a connection work inside a transaction the caller opened. They must not
// commit on their own, or the rollback here would leave the layout behind.
TEST_F(CreatorWorkspaceStoreTest, LayoutsInTheCallersTransactionGoWithIt)
{
    const qint64 idea = data.idea(u"Video"_s);
    const Json two = parsed(R"({"count":2,"weights":[1,1]})");
    db.database().exclusive([&](SqlConnection &connection) {
        SqlTransaction transaction(connection);
        EXPECT_EQ(store.readLayoutInTransaction(connection, idea), std::nullopt);
        store.writeLayoutInTransaction(connection, idea, two, std::nullopt);
        // On the same connection the layout is visible before any commit, so a caller can continue
        // with what it has just written.
        EXPECT_EQ((*store.readLayoutInTransaction(connection, idea))["count"], 2);
        // Undoes the write, after which the ordinary read finds no layout again.
        transaction.rollback();
    });
    EXPECT_EQ(store.read(layoutKey(idea)), std::nullopt);
}

// A stored position is a cache that may be damaged or outdated, so an unusable one reads as null
// instead of raising an error.
TEST_F(CreatorWorkspaceStoreTest, PositionsReadOnlyWhatTheEditorAccepts)
{
    const qint64 idea = data.idea(u"Video"_s);
    const QString owner = ideaSyncId(idea);
    const QString setting = u"creator.editor.position:"_s + owner;
    // Zero, letters and an id without an idea are all treated alike: no value, and no exception.
    for (const QString &key : {u"editor-position:0"_s, u"editor-position:abc"_s, u"editor-position:999"_s}) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(store.read(key), std::nullopt);
    }
    const auto positionRead = [&] { return writeJson((*store.read(positionKey(idea)))["position"]); };
    // For an existing idea the reading is an object even when no position is stored. It supplies
    // the owner that a later write has to present.
    EXPECT_EQ(writeJson(*store.read(positionKey(idea))), u"{\"_owner\":\""_s + owner + u"\",\"position\":null}"_s);

    // Contains the digit 1 only as the version number, so replacing 1 with 2 below changes the
    // version and nothing else.
    const QString empty = uR"({"version":1,"active_column":0,"columns":{}})"_s;
    const QString column = uR"({"top":null,"base":null,"extent":null,"intra_row_fraction":1,"affinity":"upstream"})"_s;
    struct Case {
        const char *name;
        QString stored;
        QString read;
    };
    // The first case shows that a position is built anew on reading: the fraction 1 comes back as
    // 1.0. The padded cases use trailing spaces, which leave the JSON valid, so length alone
    // decides: 65,536 characters are read and 65,537 are not.
    const Case cases[] = {
        {"an accepted position, written again", uR"({"version":1,"active_column":1,"columns":{"1":)"_s + column + u"}}"_s,
         uR"({"version":1,"active_column":1,"columns":{"1":{"top":null,"base":null,"extent":null,"intra_row_fraction":1.0,"affinity":"upstream"}}})"_s},
        {"broken JSON", u"{\"version\":1"_s, u"null"_s},
        {"another version", QString(empty).replace(u"1"_s, u"2"_s), u"null"_s},
        {"65,537 characters", empty + QString(65537 - empty.size(), u' '), u"null"_s},
        {"65,536 characters", empty + QString(65536 - empty.size(), u' '), empty},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Writes the setting directly, because these texts have to reach the reader without
        // passing the store's checks on writing.
        db.execute(u"INSERT OR REPLACE INTO app_settings (key, value) VALUES (?, ?)"_s, {setting, c.stored});
        EXPECT_EQ(positionRead(), c.read);
    }
}

// The owner must match in two places, in the value that was read and in the value to be written.
// This keeps a position from being saved under an idea whose identity has changed.
TEST_F(CreatorWorkspaceStoreTest, PositionWritesNeedTheOwnerThatWasRead)
{
    const qint64 idea = data.idea(u"Video"_s);
    const QString owner = ideaSyncId(idea);
    const Json position = parsed(R"({"version":1,"active_column":0,"columns":{}})");
    const Json mine = Json{{"_owner", jsonString(owner)}, {"position", position}};
    const Json other = Json{{"_owner", "başka"}, {"position", position}};
    Json tooBig = mine;
    const Json column =
        parsed(R"({"top":null,"base":null,"extent":null,"intra_row_fraction":0.5,"affinity":"downstream"})");
    // One column takes 87 bytes of compact JSON, so a thousand of them come to more than 87,000
    // bytes, well over the limit of 65,536.
    for (int i = 0; i < 1000; ++i)
        tooBig["position"]["columns"][std::to_string(i)] = column;
    struct Case {
        const char *name;
        QString key;
        Json value;
        std::optional<Json> expected;
        QString message;
    };
    // Each case departs from the accepted write in one respect, either the key, the value or the
    // expectation, so each message can be traced to one cause.
    const Case cases[] = {
        {"nothing read", positionKey(idea), mine, std::nullopt, kOwnerChanged},
        {"read for another owner", positionKey(idea), mine, other, kOwnerChanged},
        {"a value for another owner", positionKey(idea), other, mine, kOwnerChanged},
        {"a missing idea", u"editor-position:999"_s, mine, mine, kOwnerChanged},
        {"a shape the editor does not accept", positionKey(idea), Json{{"_owner", jsonString(owner)}, {"position", 5}},
         mine, u"Geçersiz belge konumu."_s},
        {"more than 65,536 bytes", positionKey(idea), tooBig, mine, u"Belge konum önbelleği çok büyük."_s},
    };
    const QStringList before = tables();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto messageOf = [&] {
            try {
                store.write(c.key, c.value, c.expected);
            } catch (const OrvelError &error) {
                return error.message();
            }
            return u"(accepted)"_s;
        };
        EXPECT_EQ(messageOf(), c.message);
    }
    EXPECT_EQ(tables(), before);

    // Accepted although no position has been stored and the expected value contains one: of the
    // expectation, the owner is what counts, not the position.
    store.write(positionKey(idea), mine, mine);
    // The setting holds the position alone. The owner is part of the key and is added again on
    // reading.
    EXPECT_EQ(db.value(u"SELECT value FROM app_settings WHERE key = ?"_s, {u"creator.editor.position:"_s + owner}),
              SqlValue(writeJson(position)));
    // Writing an identical position touches no row.
    EXPECT_EQ(db.rowsWrittenBy([&] { store.write(positionKey(idea), mine, mine); }), 0);
    EXPECT_EQ(writeJson((*store.read(positionKey(idea)))["position"]), writeJson(position));
}

} // namespace
} // namespace orvel
