/*
 * Golden payloads are decoded and turned into snapshot upserts, whose dependencies are then
 * compared as lists of table and sync id. Because whole lists are compared, a missing, repeated or
 * reordered reference fails the test. The last test calls the reference reader directly, with an
 * id that cannot be one.
 */
#include "apply_store_fixture.h"
#include "sync/apply/snapshot_dependencies.h"
#include "sync/codec/canonical_payload_decoder.h"

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;

namespace {

// "table/sync id" of every reference of the decoded golden payload, in order.
QStringList referencesOf(const char *name, const Json &changes = Json::object())
{
    // The golden record supplies the entity type, while the payload is built from it with the
    // given changes laid over.
    const GoldenPayload &golden = goldenPayload(name);
    const auto payload = CanonicalPayloadDecoder().decode(golden.entityType, ApplyStoreFixture::golden(name, changes));
    QStringList found;
    for (const inbound_upserts::SyncReference &reference : snapshotUpsert(golden.entityType, *payload).dependencies)
        found << reference.table + u'/' + reference.syncId;
    return found;
}

} // namespace

TEST(SnapshotDependencies, EachPayloadNamesWhatItRefersToInKeyOrderOnce)
{
    const QString series = QString::fromLatin1(kGoldenSeriesSyncId);
    // An empty list is a real expectation: such a payload waits for nothing. The weekly goal shows
    // that a list field gives one reference for each id, cat-3 and cat-4, ahead of the platform.
    struct Case {
        const char *name;
        QStringList references;
    } cases[] = {
        {"task occurrence",
         {u"tasks/task-parent"_s, u"categories/cat-3"_s, u"routines/routine-2"_s, u"task_recurrence_series/"_s + series}},
        {"task payload without optional keys", {}},
        {"weekly goal", {u"categories/cat-3"_s, u"categories/cat-4"_s, u"creator_platforms/plat-5"_s}},
        {"recurrence override", {u"task_recurrence_series/"_s + series, u"creator_platforms/plat-5"_s}},
        {"note link", {u"note_documents/note-1"_s, u"creator_content_ideas/idea-21"_s}},
        {"idea field value", {u"creator_custom_field_definitions/field-1"_s, u"creator_content_ideas/idea-21"_s}},
        {"routine time entry", {u"routines/routine-2"_s, u"creator_platforms/a:b"_s, u"creator_platforms/plat-5"_s}},
        {"note document", {u"note_folders/folder-1"_s}},
        {"budget category", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(referencesOf(c.name), c.references);
    }
}

TEST(SnapshotDependencies, AnOverrideSnapshotReferenceThatIsNoSyncIdIsRefused)
{
    Json snapshot = ApplyStoreFixture::golden("recurrence override").at("snapshot");
    // The two values differ on purpose: null means that there is no reference and passes, while a
    // blank text is a malformed id and is refused.
    snapshot["category_sync_id"] = "  ";
    snapshot["platform_sync_id"] = nullptr;
    const Json payload = ApplyStoreFixture::golden("recurrence override", {{"snapshot", snapshot}});
    EXPECT_EQ(ApplyStoreFixture::refusal([&] { inbound_upserts::payloadReferences(u"task_recurrence_overrides"_s, payload); }),
              u"SyncApplyException: task_recurrence_overrides/"_s + jsonText(payload.at("sync_id").get<std::string>())
                  + u".snapshot.category_sync_id geçersiz."_s);
}
