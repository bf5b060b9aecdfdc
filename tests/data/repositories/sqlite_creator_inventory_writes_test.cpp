/*
 * Checks how SqliteCreatorRepository writes the creator inventory: device categories, devices,
 * their links to ideas and platforms, and the platforms themselves. The tests seed rows through
 * CreatorTestData or plain SQL, call the repository, then judge the outcome by the stored rows,
 * the number of rows written, or a table dump compared before and after. Renames and device saves
 * are given the object as it was loaded, so plain SQL run between load and save plays the part of
 * a change made elsewhere. Refusals are matched by exception type and full Turkish message, which
 * pins both the rule and its wording.
 */
#include "data/repositories/creator_test_data.h"

#include "core/errors/errors.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::errorMessageOf;

class CreatorInventoryWritesTest : public ::testing::Test {
protected:
    // The row must exist: front() on an empty result is undefined, so a test that deletes a
    // category reads what it needs from it beforehand.
    CreatorDeviceCategory storedCategory(qint64 id)
    {
        return CreatorDeviceCategory::fromDatabaseMap(
            db.query(u"SELECT * FROM creator_device_categories WHERE id = ?"_s, {id}).front());
    }
    CreatorDevice storedDevice(qint64 id)
    {
        return CreatorDevice::fromDatabaseMap(db.query(u"SELECT * FROM creator_devices WHERE id = ?"_s, {id}).front());
    }
    // Builds the edited device from scratch and carries over just the id and creation time, which
    // identify the record. A field left out of `changes` therefore becomes its default instead of
    // keeping the device's value, and callers must repeat whatever they mean to leave alone.
    static CreatorDevice edited(const CreatorDevice &device, CreatorDeviceFields changes)
    {
        changes.id = device.id();
        changes.createdAt = device.createdAt();
        return CreatorDevice(std::move(changes));
    }
    static CreatorDeviceCategory newCategory(const QString &name)
    {
        return CreatorDeviceCategory({.name = name, .createdAt = Instant::utc(2024, 3, 1)});
    }

    // Declared first because `data` and `creator` are built from it; members are destroyed in
    // reverse, so the database outlives both.
    testing::PlannerTestDatabase db;
    testing::CreatorTestData data{db};
    SqliteCreatorRepository creator{db.database()};
};

TEST_F(CreatorInventoryWritesTest, ACategoryNameTakenInAnyLetterCaseIsRefusedInTurkish)
{
    creator.createDeviceCategory(newCategory(u"Kamera"_s));
    const QStringList before = data.dump(u"creator_device_categories"_s);
    // The second spelling differs in letter case alone, so an exact comparison of names would let
    // it through.
    for (const QString &name : {u"Kamera"_s, u"kamera"_s}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(errorMessageOf<StateError>([&] { creator.createDeviceCategory(newCategory(name)); }),
                  u"Bu adda başka bir envanter kategorisi var. Farklı bir ad seçin."_s);
    }
    EXPECT_EQ(data.dump(u"creator_device_categories"_s), before);
}

TEST_F(CreatorInventoryWritesTest, NewCategoriesGoAfterAllOthers)
{
    EXPECT_EQ(creator.createDeviceCategory(newCategory(u"İlk"_s)).sortOrder(), 1.0);
    // The fractional key tells two rules apart: the highest key plus one gives 2.5 + 1 = 3.5,
    // while counting the rows would give 3.
    data.category(u"Orta"_s, 2.5);
    const CreatorDeviceCategory last = creator.createDeviceCategory(newCategory(u"Son"_s));
    EXPECT_EQ(last.sortOrder(), 3.5);
    EXPECT_TRUE(last.syncId());
}

TEST_F(CreatorInventoryWritesTest, ARenameExpectsTheLoadedCategoryAndAFreeName)
{
    const qint64 camera = data.category(u"Kamera"_s, 1.0, true);
    data.category(u"Işık"_s, 2.0);
    const CreatorDeviceCategory loaded = storedCategory(camera);

    // Renaming to the current name is a no-op, not a clash with itself, and leaves the row
    // untouched.
    EXPECT_EQ(db.rowsWrittenBy([&] { creator.renameDeviceCategory(loaded, u"Kamera"_s); }), 0);
    EXPECT_EQ(errorMessageOf<StateError>([&] { creator.renameDeviceCategory(loaded, u"Işık"_s); }),
              u"Bu adda başka bir envanter kategorisi var. Farklı bir ad seçin."_s);
    EXPECT_EQ(errorMessageOf<ArgumentError>([&] { creator.renameDeviceCategory(loaded, u"  "_s); }),
              u"Kategori adı 1–500 karakter olmalı."_s);
    // The name is trimmed before it is stored. The result differs from the old name in case alone,
    // which is allowed because the category's own row does not count as another holder of the
    // name.
    creator.renameDeviceCategory(loaded, u"  kamera "_s);
    EXPECT_EQ(storedCategory(camera).name(), u"kamera"_s);
    // This reads the flag of one row rather than a number of rows: a real rename sets package_seed
    // to 0.
    EXPECT_EQ(db.count(u"SELECT package_seed FROM creator_device_categories WHERE id = ?"_s, {camera}), 0);

    // `loaded` still says "Kamera" while the row now says "kamera", so the object is stale and
    // even a free name is refused.
    EXPECT_EQ(errorMessageOf<StateError>([&] { creator.renameDeviceCategory(loaded, u"Lens"_s); }),
              u"Kategori değişti veya silindi. Güncel listeyi açıp tekrar deneyin."_s);
}

TEST_F(CreatorInventoryWritesTest, AReorderWritesTheFewestKeysAndClearsPackageSeeds)
{
    const qint64 a = data.category(u"A"_s, 1.0);
    const qint64 b = data.category(u"B"_s, 2.0, true);
    const qint64 c = data.category(u"C"_s, 3.0);

    // The first list is the wanted order, the second the order the user saw when the drag began.
    // Nothing moves here, so the one row written is b's, to clear its package seed; the next two
    // checks confirm that its key stays 2.0.
    EXPECT_EQ(db.rowsWrittenBy([&] { creator.reorderDeviceCategories({a, b, c}, {a, b, c}); }), 1);
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM creator_device_categories WHERE package_seed = 1"_s), 0);
    EXPECT_EQ(db.value(u"SELECT sort_order FROM creator_device_categories WHERE id = ?"_s, {b}).toReal(), 2.0);

    creator.reorderDeviceCategories({c, a, b}, {a, b, c});
    EXPECT_EQ(creator.loadInventory().categories.front().id(), c);

    // The stored order is now c, a, b, so an expected order of a, b, c is out of date.
    EXPECT_EQ(errorMessageOf<StateError>([&] { creator.reorderDeviceCategories({a, b, c}, {a, b, c}); }),
              u"Kategori sırası bu sürükleme sırasında değişti; eski sıra yazılmadı."_s);
    data.category(u"D"_s, 4.0);
    // Here the expected order of the three is right, but D has been added and is in neither list.
    // A reorder has to name the full current set.
    EXPECT_EQ(errorMessageOf<StateError>([&] { creator.reorderDeviceCategories({a, b, c}, {c, a, b}); }),
              u"Kategori sıralaması güncel listeyle eşleşmiyor."_s);
}

TEST_F(CreatorInventoryWritesTest, DeletingACategoryKeepsItsDevicesAndRemembersTheDeletion)
{
    const qint64 category = data.category(u"Kamera"_s, 1.0);
    const qint64 device = data.device(u"A7"_s, category);
    // Read before the delete, because afterwards the row that holds the sync id is gone and the
    // deletion record could not be looked up.
    const QString syncId = storedCategory(category).syncId().value();
    creator.deleteDeviceCategory(category);
    EXPECT_FALSE(storedDevice(device).categoryId());
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM creator_definition_deletions WHERE entity_type = "
                       "'creator_device_categories' AND sync_id = ?"_s,
                       {syncId}),
              1);
    // Deleting an id that no longer exists neither throws nor records a second deletion.
    EXPECT_EQ(db.rowsWrittenBy([&] { creator.deleteDeviceCategory(category); }), 0);
}

TEST_F(CreatorInventoryWritesTest, SavingADeviceWritesWhatTheUserChangedMergedWithChangesElsewhere)
{
    const qint64 first = data.category(u"Kamera"_s, 1.0);
    const qint64 second = data.category(u"Işık"_s, 2.0);
    const qint64 id = data.device(u"A7"_s, first);
    const CreatorDevice loaded = storedDevice(id);
    const Instant due = Instant::utc(2024, 4, 1);

    // Elsewhere the device moved to another category; here only the name changed.
    db.execute(u"UPDATE creator_devices SET category_id = ? WHERE id = ?"_s, {second, id});
    // A three-way merge: `loaded` is the common base. The name differs from the base, so it is the
    // user's change and is written trimmed; the category equals the base, so the value stored
    // meanwhile wins.
    const CreatorDevice saved = creator.saveDeviceMetadata(
        std::nullopt, edited(loaded, {.name = u" A7 IV "_s, .categoryId = first}), loaded);
    EXPECT_EQ(saved.name(), u"A7 IV"_s);
    EXPECT_EQ(saved.categoryId(), second);

    // Both sides set the same due date: no conflict and no write of it.
    const CreatorDevice base = storedDevice(id);
    db.execute(u"UPDATE creator_devices SET due_date = ? WHERE id = ?"_s, {due.toIsoString(), id});
    const CreatorDevice same = edited(base, {.name = base.name(), .dueDate = due, .categoryId = second});
    EXPECT_EQ(db.rowsWrittenBy([&] { creator.saveDeviceMetadata(std::nullopt, same, base); }), 0);

    // The name now has three different values: "A7 IV" in the base, "Başka" in the edit and
    // "Elsewhere" in the row. Neither side can win without losing the other's change, so the whole
    // save is refused.
    const CreatorDevice conflicting = edited(base, {.name = u"Başka"_s, .categoryId = second});
    db.execute(u"UPDATE creator_devices SET name = 'Elsewhere' WHERE id = ?"_s, {id});
    const QStringList before = data.dump(u"creator_devices"_s);
    EXPECT_EQ(errorMessageOf<StateError>([&] { creator.saveDeviceMetadata(std::nullopt, conflicting, base); }),
              u"Envanter kaydı başka yerde değişti. Güncel kaydı yeniden açın."_s);
    EXPECT_EQ(data.dump(u"creator_devices"_s), before);

    // The same id with a creation time one second later stands for another record that took over
    // the id. It is passed as both edit and base, so the mismatch can be found only against the
    // stored row.
    const CreatorDevice replaced(
        {.id = id, .name = u"A7"_s, .categoryId = second, .createdAt = base.createdAt().addSeconds(1)});
    EXPECT_EQ(errorMessageOf<StateError>([&] { creator.saveDeviceMetadata(std::nullopt, replaced, replaced); }),
              u"Kayıt kimliği değişti. Güncel kaydı yeniden açın."_s);
    // `base` is already stale here, yet the error is about the name: the length check comes before
    // the search for conflicts. A single space trims to length 0.
    EXPECT_EQ(errorMessageOf<ArgumentError>(
                  [&] { creator.saveDeviceMetadata(std::nullopt, edited(base, {.name = u" "_s}), base); }),
              u"Kayıt adı 1–500 karakter olmalı."_s);
}

TEST_F(CreatorInventoryWritesTest, LinksAddDerivedPlatformLinksAndNeverRemoveThem)
{
    const qint64 platform = data.platform(u"YouTube"_s);
    const qint64 device = data.device(u"Kamera"_s);
    const qint64 first = data.idea(u"Bir"_s);
    const qint64 second = data.idea(u"İki"_s);
    const auto platformIdeas = [&] {
        return db.count(u"SELECT COUNT(*) FROM creator_platform_ideas WHERE platform_id = ?"_s, {platform});
    };
    const auto cacheRows = [&] { return db.count(u"SELECT COUNT(*) FROM focus_weekly_scope_totals"_s); };
    // Adds a cached weekly total that serves as a marker: whether the row survives the next call
    // shows if that call cleared the cache.
    const auto fillCache = [&] {
        db.execute(u"INSERT INTO focus_weekly_scope_totals (week_start, category_ids, platform_ids, total_seconds) "
                   "VALUES ('2024-03-04', '[]', '[1]', 10)"_s);
    };

    // The device gets its ideas before it joins the platform, so the two platform links counted
    // next can come only from the device.
    creator.replaceDeviceIdeaLinks(device, {first, second});
    creator.replacePlatformDeviceLinks({device}, platform);
    EXPECT_EQ(platformIdeas(), 2) << "the device brings its ideas to the platform";

    creator.replacePlatformDeviceLinks({}, platform);
    EXPECT_EQ(platformIdeas(), 2) << "removing the device leaves the ideas on the platform";

    // A direct replacement of the platform's ideas does remove links, including derived ones: the
    // count drops from 2 to 1. The device is not linked at this point, so nothing brings the
    // second idea back.
    creator.replacePlatformIdeaLinks(platform, {first});
    EXPECT_EQ(platformIdeas(), 1);
    creator.replacePlatformDeviceLinks({device}, platform);
    fillCache();
    // The device already has exactly these ideas, but saving them still clears the cached total,
    // unlike the unchanged platform set at the end of the test.
    creator.replaceDeviceIdeaLinks(device, {first, second});
    EXPECT_EQ(platformIdeas(), 2) << "the same set still completes the platform links";
    EXPECT_EQ(cacheRows(), 0);

    fillCache();
    creator.replacePlatformIdeaLinks(platform, {first, second});
    EXPECT_EQ(cacheRows(), 1) << "an unchanged platform link set leaves the weekly cache";
}

TEST_F(CreatorInventoryWritesTest, APlatformWithTrackedTimeOrARunningTimerStays)
{
    const qint64 platform = data.platform(u"YouTube"_s);
    // A goal alone does not block the deletion; it is there to show that goals go away together
    // with their platform.
    data.insert(u"creator_platform_goals"_s, {{u"platform_id"_s, platform},
                                              {u"name"_s, u"Video"_s},
                                              {u"period"_s, u"weekly"_s},
                                              {u"target_count"_s, 2},
                                              {u"created_at"_s, u"2024-01-01T00:00:00.000Z"_s},
                                              {u"updated_at"_s, u"2024-01-01T00:00:00.000Z"_s}});
    data.insert(u"platform_time_entries"_s, {{u"platform_id"_s, platform},
                                             {u"started_at"_s, u"2024-03-01T09:00:00.000Z"_s},
                                             {u"ended_at"_s, u"2024-03-01T10:00:00.000Z"_s},
                                             {u"duration_seconds"_s, 3600}});
    EXPECT_EQ(errorMessageOf<StateError>([&] { creator.deletePlatform(platform); }),
              u"Bu platformda süre kayıtları var. Platformu silmeden önce kayıtları Kronometre geçmişinden yönetin."_s);
    // Each obstacle is removed before the next is tried, so the following refusal can come from
    // the running timer alone.
    db.execute(u"DELETE FROM platform_time_entries"_s);
    db.startTimerOn(u"creator_platform"_s, platform);
    EXPECT_EQ(errorMessageOf<StateError>([&] { creator.deletePlatform(platform); }),
              u"Platformu silmeden önce kronometreyi durdurun."_s);
    db.execute(u"DELETE FROM active_timer"_s);
    creator.deletePlatform(platform);
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM creator_platforms"_s), 0);
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM creator_platform_goals"_s), 0);
}

TEST_F(CreatorInventoryWritesTest, APlatformUpdateWritesOnlyWhenAColumnChanges)
{
    const CreatorPlatform stored = creator.createPlatform(
        CreatorPlatform({.syncId = u"dev:platform-1"_s, .name = u"YouTube"_s, .createdAt = Instant::utc(2024, 1, 1)}));
    EXPECT_EQ(stored.syncId(), u"dev:platform-1"_s);
    EXPECT_EQ(db.rowsWrittenBy([&] { creator.updatePlatform(stored); }), 0);
    // Everything but the priority repeats the stored values, because the update takes a complete
    // platform and not a set of changes.
    creator.updatePlatform(CreatorPlatform({.id = stored.id(), .syncId = stored.syncId(), .name = u"YouTube"_s,
                                            .createdAt = stored.createdAt(), .priority = 1}));
    EXPECT_EQ(creator.listPlatforms().front().priority(), 1);
    // An unknown id is passed over silently: no exception and no inserted row.
    EXPECT_EQ(db.rowsWrittenBy([&] { creator.updatePlatform(CreatorPlatform({.id = 999, .name = u"X"_s})); }), 0);
}

} // namespace
} // namespace orvel
