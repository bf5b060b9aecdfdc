/*
 * Tests for saving creator collaborations, their statuses and their links to ideas and devices,
 * run through two repositories that share one database. The fixture's helpers stamp new records
 * from a settable `now`, which the store's clock also reads, so a test moves time by assigning
 * that field. A save hands over the record the editor opened as its base, and the tests alter rows
 * behind it with raw SQL to see whether the save goes through or is refused. Refusals are matched
 * by their exact message, in several cases followed by a comparison of table dumps.
 */
#include "data/repositories/creator_test_data.h"
#include "data/repositories/sqlite_creator_collaboration_links_repository.h"
#include "data/repositories/sqlite_creator_collaboration_repository.h"

#include "core/errors/errors.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::errorMessageOf;

// Expected for both kinds of stale save below: one where the stored title differs from the base,
// one where the stored details do.
const QString kChangedElsewhere = u"İş birliği başka bir yerde değişti. Taslağınız bu sayfada korunuyor."_s;

class CreatorCollaborationStoreTest : public ::testing::Test {
protected:
    CreatorCollaborationStatus status(const QString &name)
    {
        return store.createStatus(CreatorCollaborationStatus({.name = name, .createdAt = now, .updatedAt = now}));
    }
    // Passing no base is what makes saveDraft create a record. The draft must then carry no id:
    // one that has an id is refused in this form.
    CreatorCollaboration create(const QString &title, std::optional<QString> statusSyncId = std::nullopt,
                                const QList<CreatorCollaborationLinkDelta> &links = {})
    {
        return store.saveDraft(CreatorCollaboration({.title = title,
                                                     .statusSyncId = std::move(statusSyncId),
                                                     .createdAt = now,
                                                     .updatedAt = now}),
                               std::nullopt, std::nullopt, links);
    }
    // `base` serves twice: the draft is a copy of it with `changes` applied, and it is also handed
    // over as the state the editor opened, which the store compares with the row.
    CreatorCollaboration save(const CreatorCollaboration &base, CreatorCollaborationChanges changes,
                              const QList<CreatorCollaborationLinkDelta> &links = {})
    {
        return store.saveDraft(base.copyWith(changes), std::nullopt, base, links);
    }
    // The table name is joined into the SQL because an identifier cannot be bound as a parameter;
    // the id is bound.
    QString syncIdOf(const QString &table, qint64 id)
    {
        return db.value(u"SELECT sync_id FROM "_s + table + u" WHERE id = ?"_s, {id}).toText();
    }
    // Gives each status as name@order in the order the workspace lists them. Whole orders print
    // without decimals, so 1.0 becomes `@1` and 2.5 becomes `@2.5`.
    QStringList statusNames()
    {
        QStringList names;
        for (const CreatorCollaborationStatus &s : store.loadWorkspace().statuses)
            names << s.name() + u'@' + QString::number(s.sortOrder());
        return names;
    }
    // Joins both link tables so that one comparison notices a change to either kind of link.
    QStringList linkDump()
    {
        return data.dump(u"creator_collaboration_ideas"_s) + data.dump(u"creator_collaboration_devices"_s);
    }

    // Declared first because the members below are built from it, and members are constructed in
    // declaration order and destroyed in reverse.
    testing::PlannerTestDatabase db;
    testing::CreatorTestData data{db};
    Instant now = Instant::utc(2024, 5, 1, 10);
    // The lambda reads `now` at each call rather than copying it, so a later assignment in a test
    // reaches the store.
    SqliteCreatorCollaborationRepository store{db.database(), [this] { return now; }};
    SqliteCreatorCollaborationLinksRepository links{db.database()};
};

TEST_F(CreatorCollaborationStoreTest, StatusesAreAddedLastRenamedReorderedAndDeleted)
{
    const CreatorCollaborationStatus talk = status(u"Görüşme"_s);
    EXPECT_EQ(talk.sortOrder(), 1.0);
    EXPECT_TRUE(talk.syncId());
    // A fractional order shows that a new status goes one past the highest order, 2.5 + 1 = 3.5.
    // Counting rows would give 2 and place it before the first.
    db.execute(u"UPDATE creator_collaboration_statuses SET sort_order = 2.5"_s);
    const CreatorCollaborationStatus offer = status(u"Teklif"_s);
    EXPECT_EQ(offer.sortOrder(), 3.5);

    store.updateStatus(offer.copyWith({.name = u"Anlaşma"_s}));
    EXPECT_EQ(statusNames(), (QStringList{u"Görüşme@2.5"_s, u"Anlaşma@3.5"_s}));
    // An id that matches no row is a StateError, while a status with no id at all is an
    // ArgumentError.
    EXPECT_EQ(errorMessageOf<StateError>([&] {
                  store.updateStatus(CreatorCollaborationStatus({.id = 99, .name = u"X"_s}));
              }),
              u"99 kimlikli durum bulunamadı."_s);
    EXPECT_EQ(errorMessageOf<ArgumentError>([&] { store.updateStatus(CreatorCollaborationStatus({.name = u"X"_s})); }),
              u"Kimlik bilgisi olmayan durum güncellenemez."_s);

    // Reordering replaces the fractional orders with whole positions counted from 1.
    store.reorderStatuses({*offer.id(), *talk.id()});
    EXPECT_EQ(statusNames(), (QStringList{u"Anlaşma@1"_s, u"Görüşme@2"_s}));
    const QStringList before = data.dump(u"creator_collaboration_statuses"_s);
    // The list must name each stored status exactly once. The second and fourth lists have the
    // right length, 2, but hold a duplicate and an unknown id, so comparing sizes would not be
    // enough to refuse them.
    for (const std::vector<qint64> &wrong : std::vector<std::vector<qint64>>{
             {*offer.id()}, {*offer.id(), *offer.id()}, {*offer.id(), *talk.id(), 77}, {*offer.id(), 77}}) {
        EXPECT_EQ(errorMessageOf<StateError>([&] { store.reorderStatuses(wrong); }),
                  u"Durum sıralaması mevcut kayıtlarla eşleşmiyor."_s);
    }
    // Equal dumps also rule out a partial renumbering before the refusal.
    EXPECT_EQ(data.dump(u"creator_collaboration_statuses"_s), before);

    // Deleting a status leaves its collaborations without one, with a new updated time.
    const CreatorCollaboration a = create(u"A"_s, talk.syncId());
    const CreatorCollaboration b = create(u"B"_s, talk.syncId());
    // Moves the clock past the creation time, so the updated time checked below can come from
    // nothing but the delete.
    now = now.addSeconds(60);
    store.deleteStatus(*talk.id());
    // Deleting an id that does not exist is accepted silently.
    store.deleteStatus(12345);
    const CreatorCollaborationWorkspace workspace = store.loadWorkspace();
    EXPECT_EQ(workspace.statuses.size(), 1);
    ASSERT_EQ(workspace.collaborations.size(), 2);
    for (const CreatorCollaboration &c : workspace.collaborations) {
        EXPECT_FALSE(c.statusSyncId());
        EXPECT_EQ(c.updatedAt(), now);
    }
    // `talk` still holds the sync id of the deleted row, so this is what an editor with an old
    // status list would send.
    EXPECT_EQ(errorMessageOf<StateError>([&] { create(u"C"_s, talk.syncId()); }),
              u"Seçilen iş birliği durumu bulunamadı."_s);
}

TEST_F(CreatorCollaborationStoreTest, ASaveComparesTheOpenedTitleStatusAndDetails)
{
    const CreatorCollaboration opened = create(u"Marka"_s);
    EXPECT_TRUE(opened.syncId());

    // Unchanged: nothing is written, not even the updated time.
    now = now.addSeconds(60);
    // The draft differs from its base in the updated time alone, which does not count as a change,
    // so the result keeps the opened time.
    const CreatorCollaboration same = save(opened, {.updatedAt = now});
    EXPECT_EQ(same.updatedAt(), opened.updatedAt());

    // Another device touched only the updated time: still the row the editor loaded.
    db.execute(u"UPDATE creator_collaborations SET updated_at = '2024-05-01T11:00:00.000Z'"_s);
    // The row now says 11:00 while the clock stands at 10:01. The save is accepted and stamps
    // 10:01, so the stored time neither blocks it nor holds it back.
    const CreatorCollaboration renamed = save(opened, {.title = u"  Marka 2 "_s});
    EXPECT_EQ(renamed.title(), u"Marka 2"_s);
    EXPECT_EQ(renamed.updatedAt(), now);

    // The editor of `opened` is now stale: its title differs from the stored one.
    const QStringList before = data.dump(u"creator_collaborations"_s);
    EXPECT_EQ(errorMessageOf<StateError>([&] { save(opened, {.title = u"Marka 3"_s}); }), kChangedElsewhere);
    db.execute(u"UPDATE creator_collaborations SET details_json = ?"_s,
               {u"{\"notes\":\"başka\"}"_s});
    // `renamed` still has the stored title, so here the details alone make it stale.
    EXPECT_EQ(errorMessageOf<StateError>([&] { save(renamed, {.title = u"Marka 3"_s}); }), kChangedElsewhere);

    db.execute(u"DELETE FROM creator_collaborations"_s);
    // A base whose row is gone gets its own message, and the record is not inserted again.
    EXPECT_EQ(errorMessageOf<StateError>([&] { save(renamed, {.title = u"X"_s}); }),
              u"Bu iş birliği silinmiş. Taslağınız bu sayfada korunuyor."_s);
    EXPECT_EQ(errorMessageOf<StateError>([&] { store.saveDraft(renamed, std::nullopt, std::nullopt, {}); }),
              u"Kayıt kimliği olan taslak yeniden oluşturulamaz."_s);
    // Surrounding spaces do not count towards the length, so three spaces are an empty title.
    EXPECT_EQ(errorMessageOf<ArgumentError>([&] { create(u"   "_s); }), u"İş birliği başlığı 1–500 karakter olmalı."_s);
    store.deleteCollaboration(424242);
}

TEST_F(CreatorCollaborationStoreTest, LinksAreKeyedByBothSyncIdsAndSavedWithTheRecordOrNotAtAll)
{
    const qint64 ideaA = data.idea(u"b video"_s);
    const qint64 ideaB = data.idea(u"A video"_s);
    const qint64 archived = data.idea(u"Arşiv"_s, u"2024-03-01T09:00:00.000Z"_s, true);
    const qint64 camera = data.device(u"kamera"_s);
    const qint64 light = data.device(u"Işık"_s);
    const QString ideaASync = syncIdOf(u"creator_content_ideas"_s, ideaA);
    const QString ideaBSync = syncIdOf(u"creator_content_ideas"_s, ideaB);
    const QString archivedSync = syncIdOf(u"creator_content_ideas"_s, archived);
    const QString cameraSync = syncIdOf(u"creator_devices"_s, camera);

    // Not yet saved: every visible target, nothing selected.
    const CreatorCollaborationLinkSelection fresh = links.loadSelection(std::nullopt, CreatorCollaborationLinkKind::idea);
    // Three ideas exist, but the archived one is not offered for a new link.
    ASSERT_EQ(fresh.options.size(), 2);
    // `A video` was inserted after `b video` yet is listed first, so options do not follow
    // insertion order.
    EXPECT_EQ(fresh.options[0].syncId, ideaBSync);
    EXPECT_TRUE(fresh.selectedSyncIds.isEmpty());
    const CreatorCollaborationLinkSelection devices =
        links.loadSelection(std::nullopt, CreatorCollaborationLinkKind::inventory);
    ASSERT_EQ(devices.options.size(), 2);
    EXPECT_EQ(devices.options[0].title, u"Işık"_s) << "ASCII case is ignored: I before k";
    Q_UNUSED(light);

    const CreatorCollaboration stored =
        create(u"Marka"_s, std::nullopt,
               {{.kind = CreatorCollaborationLinkKind::idea, .addedSyncIds = {ideaASync}},
                {.kind = CreatorCollaborationLinkKind::inventory, .addedSyncIds = {cameraSync}}});
    // Each sync id is preceded by its length, which keeps the key unambiguous even though ids may
    // contain colons. The ids `ab` and `c` would give `rel:ci:2:ab:1:c`.
    EXPECT_EQ(db.value(u"SELECT sync_id FROM creator_collaboration_ideas"_s).toText(),
              u"rel:ci:"_s + QString::number(stored.syncId()->size()) + u':' + *stored.syncId() + u':'
                  + QString::number(ideaASync.size()) + u':' + ideaASync);

    // Adding a stored link and removing a missing one change nothing.
    const QStringList before = linkDump();
    save(stored, {}, {{.kind = CreatorCollaborationLinkKind::idea, .addedSyncIds = {ideaASync},
                       .removedSyncIds = {ideaBSync}}});
    EXPECT_EQ(linkDump(), before);

    // An archived idea stays listed while linked, and cannot be newly linked.
    db.execute(u"UPDATE creator_content_ideas SET is_deleted = 1 WHERE id = ?"_s, {ideaA});
    const CreatorCollaborationLinkSelection linked = links.loadSelection(stored.syncId(), CreatorCollaborationLinkKind::idea);
    // `A video` is first and the linked, now archived `b video` second. The other archived idea
    // was never linked and stays out.
    ASSERT_EQ(linked.options.size(), 2);
    EXPECT_TRUE(linked.options[1].isDeleted);
    EXPECT_EQ(linked.selectedSyncIds, QStringList{ideaASync});
    const QStringList collaborationsBefore = data.dump(u"creator_collaborations"_s);
    // The title change is valid by itself; the refused link has to take it down too, since both
    // belong to one save.
    EXPECT_EQ(errorMessageOf<StateError>([&] {
                  save(stored, {.title = u"Yeni ad"_s},
                       {{.kind = CreatorCollaborationLinkKind::idea, .addedSyncIds = {archivedSync}}});
              }),
              u"Bağlanacak kayıt bulunamadı veya silinmiş."_s);
    EXPECT_EQ(data.dump(u"creator_collaborations"_s), collaborationsBefore) << "the record is not saved alone";
    // The same id is passed in both lists. No record is called `x`, yet the overlap is what gets
    // reported, not the missing record.
    EXPECT_EQ(errorMessageOf<ArgumentError>([&] {
                  db.database().exclusive([&](SqlConnection &connection) {
                      SqliteCreatorCollaborationLinksRepository::applyChangesInTransaction(
                          connection, {u"x"_s}, *stored.syncId(), CreatorCollaborationLinkKind::idea, {u"x"_s});
                  });
              }),
              u"Aynı bağlantı hem eklenip hem kaldırılamaz."_s);
    EXPECT_EQ(errorMessageOf<ArgumentError>(
                  [&] { links.loadSelection(u" x"_s, CreatorCollaborationLinkKind::idea); }),
              u"Kayıt kimliği geçersiz."_s);

    // Removing by the derived sync id; deleting the collaboration takes the rest by cascade.
    save(stored, {}, {{.kind = CreatorCollaborationLinkKind::inventory, .removedSyncIds = {cameraSync}}});
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM creator_collaboration_devices"_s), 0);
    // The link to the archived idea is still stored at this point, so the zero count below is the
    // work of this delete.
    store.deleteCollaboration(*stored.id());
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM creator_collaboration_ideas"_s), 0);
}

} // namespace
} // namespace orvel
