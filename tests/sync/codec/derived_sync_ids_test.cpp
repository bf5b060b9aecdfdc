/*
 * Rebuilds derived sync ids from their parts, with its own joining and SHA-256, and compares them
 * with the ids in the golden payloads and with what the production functions or the decoder
 * return. Other cases change a column or member of a golden so that id and content disagree, and
 * expect the encoder or decoder to refuse with an exact message. The expected values lean on the
 * shared golden payloads, so a change to a golden's id, parents or dates has to be carried over
 * here.
 */
#include "payload_test_support.h"

#include "domain/recurrence/recurrence_schedule.h"
#include "domain/services/task_tag_identity.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;

namespace {

QString sha256Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Reading through at makes a golden without a sync_id throw instead of comparing as an empty id.
QString goldenSyncId(const char *name)
{
    return jsonText(goldenJson(name).at("sync_id").get<std::string>());
}

} // namespace

TEST(DerivedSyncIds, RecurrenceTasksAndOverridesCarryTheIdsEveryDeviceDerives)
{
    const QString series = QString::fromLatin1(kGoldenSeriesSyncId);
    const Instant day = Instant::utc(2024, 3, 4);
    const QString occurrence = u"task-rec-task-v1:"_s + series + u":2024-03-04"_s;
    EXPECT_EQ(goldenSyncId("task occurrence"), occurrence);
    EXPECT_EQ(RecurrenceSchedule::occurrenceTaskSyncId(series, day), occurrence);

    // The scope is part of the hashed text, so the same series and day under another scope get
    // another id.
    const QString override = u"task-rec-override-v1:"_s + sha256Of((series + u"|2024-03-06|single"_s).toUtf8());
    EXPECT_EQ(goldenSyncId("recurrence override"), override);
    EXPECT_EQ(RecurrenceSchedule::overrideSyncId(series, Instant::utc(2024, 3, 6), RecurrenceOverrideScope::single),
              override);

    // An occurrence id over 256 characters names the series by its digest instead.
    const QString longSeries = u"s"_s.repeated(240);
    // The plain form would take 17 + 240 + 11 = 268 characters; with the 64-digit digest in place
    // of the series it takes 92.
    EXPECT_EQ(RecurrenceSchedule::occurrenceTaskSyncId(longSeries, day),
              u"task-rec-task-v1:"_s + sha256Of(longSeries.toUtf8()) + u":2024-03-04"_s);

    // The NUL byte marks where one id ends, so "ab" with "c" and "a" with "bc" hash differently.
    // It is built as a one-byte array because a C string literal would end at it.
    const QString link = u"task-tag-link-v1:"_s
        + sha256Of(QByteArray(kGoldenTaskSyncId) + QByteArray(1, '\0') + QByteArray("tag-11"));
    EXPECT_EQ(goldenSyncId("task tag link"), link);
    EXPECT_EQ(TaskTagIdentity::relationSyncId(QString::fromLatin1(kGoldenTaskSyncId), u"tag-11"_s), link);
}

TEST(DerivedSyncIds, CreatorLinksMustCarryTheCanonicalIdOfTheirParents)
{
    // "rel:", the kind, then each parent with its length in front: two ordinary sync ids
    // (device id, ":", 32 hex digits) give an id of 144 characters.
    const QString device = u"0123456789abcdef0123456789abcdef:"_s + u"f"_s.repeated(32);
    const QString idea = u"fedcba9876543210fedcba9876543210:"_s + u"0"_s.repeated(32);
    // The lengths are needed because the ids contain colons themselves. They add up as 7 + 3 + 65
    // + 4 + 65 = 144.
    const QString ordinary = u"rel:di:65:"_s + device + u":65:"_s + idea;
    ASSERT_EQ(ordinary.size(), 144);
    MemorySyncIdResolver resolver = goldenResolver();
    // The row below holds only the local keys 30 and 31; the resolver turns them into the parents'
    // sync ids that the payload carries.
    resolver.set(u"creator_devices"_s, 30, device);
    resolver.set(u"creator_content_ideas"_s, 31, idea);
    const Json encoded = CanonicalPayloadCodec(resolver).encode(
        u"creator_device_ideas"_s,
        SqlRow{{u"device_id"_s, 30}, {u"idea_id"_s, 31}, {u"sync_id"_s, ordinary}});
    EXPECT_EQ(writeJsonUtf8(encoded), "{\"payload_version\":1,\"sync_id\":\"" + ordinary.toStdString()
                                          + "\",\"device_sync_id\":\"" + device.toStdString()
                                          + "\",\"idea_sync_id\":\"" + idea.toStdString() + "\"}");

    // The same parents the other way round name another link.
    expectEncoderRefusals({
        {"platform device link", {{u"sync_id"_s, SqlValue(u"rel:pd:3:c:d:3:a:b"_s)}},
         u"creator_platform_devices.sync_id üst kayıtlarla eşleşmiyor."_s},
    });
    // Here the id stays and the parents trade places, the reverse of the encoder case. Decoder
    // cases give members as JSON text, hence the inner quotes.
    expectDecoderRefusals({
        {"platform device link", {{"platform_sync_id", R"("c:d")"}, {"device_sync_id", R"("a:b")"}},
         u"creator_platform_devices.sync_id üst kayıtlarla eşleşmiyor."_s},
    });
}

TEST(DerivedSyncIds, AWeeklyGoalIsNamedByItsMonday)
{
    // 2025-03-10 is itself a Monday, so the refusal comes from the mismatch with the row's
    // week_start and not from the weekday.
    expectEncoderRefusals({
        {"weekly goal", {{u"sync_id"_s, SqlValue(u"focus-week:2025-03-10"_s)}},
         u"focus_weekly_goals.sync_id hafta başlangıcıyla eşleşmeli."_s},
    });
    // In the second case id and week_start agree on 2025-03-04, a Tuesday, which leaves only the
    // Monday rule to refuse it.
    expectDecoderRefusals({
        {"weekly goal", {{"sync_id", R"("focus-week:2025-03-10")"}},
         u"focus_weekly_goals.sync_id hafta başlangıcıyla eşleşmeli."_s},
        {"weekly goal", {{"sync_id", R"("focus-week:2025-03-04")"}, {"week_start", R"("2025-03-04")"}},
         u"focus_weekly_goals.week_start haftanın Pazartesi günü olmalı."_s},
    });
}

TEST(DerivedSyncIds, ACustomFieldValueIsNamedByItsFieldScopeAndOwner)
{
    // Field, scope and owner are hashed in this order with a NUL between them; swapping two of
    // them gives another id.
    const QString derived = u"creator-field-value:"_s
        + sha256Of(QByteArray("field-1") + QByteArray(1, '\0') + QByteArray("idea") + QByteArray(1, '\0')
                   + QByteArray("idea-21"));
    EXPECT_EQ(goldenSyncId("idea field value"), derived);
    const auto decoded =
        CanonicalPayloadDecoder().decode(u"creator_custom_field_values"_s, goldenJson("idea field value"));
    EXPECT_EQ(decoded->syncId(), derived);
}

TEST(DerivedSyncIds, ANoteLinkIsNamedByItsKindNoteAndTarget)
{
    // The digest covers the exact bytes of a compact JSON array, so a space after a comma or
    // another order of the parts would change the id.
    const QString derived = u"note-link:"_s + sha256Of(QByteArray(R"(["creator_idea","note-1","idea-21"])"));
    EXPECT_EQ(goldenSyncId("note link"), derived);
    // The link cases add a second target, remove the idea, replace the id, and change the idea
    // under an unchanged id. They share one message, so a failure does not tell which rule was
    // met.
    expectEncoderRefusals({
        {"note link", {{u"category_sync_id"_s, SqlValue(u"cat-3"_s)}}, u"Not bağlantısı geçersiz."_s},
        {"note link", {{u"idea_sync_id"_s, SqlValue()}}, u"Not bağlantısı geçersiz."_s},
        {"note link", {{u"id"_s, SqlValue(u"note-link:x"_s)}}, u"Not bağlantısı geçersiz."_s},
        {"note link", {{u"idea_sync_id"_s, SqlValue(u"idea-25"_s)}}, u"Not bağlantısı geçersiz."_s},
        {"note folder", {{u"id"_s, SqlValue(u"folder-2"_s)}}, u"Not Sync kimliği eşleşmiyor."_s},
        {"note folder", {{u"parent_id"_s, SqlValue(u"folder-1"_s)}}, u"Not Sync belgesi geçersiz."_s},
    });
    expectDecoderRefusals({
        {"note link", {{"target_sync_id", R"("idea-25")"}}, u"Not bağlantısı geçersiz."_s},
        {"note document", {{"content", "{}"}}, u"Not Sync belgesi geçersiz."_s},
    });
}

TEST(DerivedSyncIds, AWorkflowApplicationIsNamedByItsPackageItemKindAndTarget)
{
    // Package, item, kind and target are hashed as a compact JSON array, like the note link, so
    // their order and spacing are fixed.
    const QString derived = u"creator-package-application:"_s
        + sha256Of(QByteArray(R"(["pkg-1","item-2","productionStage","stage-1"])"));
    EXPECT_EQ(goldenSyncId("workflow application"), derived);
    EXPECT_EQ(CanonicalPayloadDecoder().decode(u"creator_workflow_applications"_s, goldenJson("workflow application"))
                  ->syncId(),
              derived);
}
