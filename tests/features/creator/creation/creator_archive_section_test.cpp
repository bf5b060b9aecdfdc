/*
 * Checks the archive card of the page: loading on first opening, growing by 50 rows per press, its
 * message when empty, and restoring an idea through the preview. archive() creates ideas and marks
 * them deleted before start(), so the page begins with them archived. The rows arrive from
 * background loads, so the tests poll for them after a click.
 */
#include "features/creator/creation/content_creation_page_fixture.h"

#include "features/creator/creation/creator_archive_section.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

namespace orvel::content_creation_fixture {
namespace {

// The newest idea has the highest number, as creation times are one second apart.
void archive(ContentCreationHarness &harness, int count)
{
    for (int index = 0; index < count; ++index)
        harness.idea(u"Eski "_s + QString::number(index), CreatorContentStatus::idea, std::nullopt, false,
                     Instant::local(2025, 1, 1).addSeconds(index));
    // The statement has no condition and marks each idea in the table, so an idea meant to stay
    // active has to be created after this call.
    harness.files.execute(u"UPDATE creator_content_ideas SET is_deleted = 1"_s);
}

// Closed, the card reads nothing; open, it lists 50 archived ideas and 50 more per press, and
// closing keeps how many it shows.
TEST(CreatorArchiveSection, ListsArchivedIdeasFiftyAtATime)
{
    ContentCreationHarness harness;
    // 120 takes two full steps and a partial one: 50, then 100, then the remaining 20.
    archive(harness, 120);
    harness.start();
    auto *section = harness.find<CreatorArchiveSection>(u"creator-archive-section"_s);
    ASSERT_TRUE(section);
    EXPECT_EQ(harness.text(u"creator-archive-subtitle"_s), u"Yalnızca açıldığında yüklenir"_s);
    EXPECT_FALSE(harness.find(u"creator-archive-list"_s));
    // Polls for an exact row count, because the list is still at its former size right after the
    // click.
    const auto shown = [&](int rows) {
        return testing::waitUntil([&] { return harness.rows(u"creator-archive-list"_s).size() == rows; });
    };
    harness.click(u"creator-archive-toggle"_s);
    ASSERT_TRUE(shown(50));
    EXPECT_EQ(harness.text(u"creator-archive-footer"_s), u"50 / 120 kayıt"_s);
    // Newest first, so the last of the 120 created, number 119, leads the list.
    EXPECT_EQ(harness.rows(u"creator-archive-list"_s).front(), u"Eski 119 · Geçmiş süre: 0dk"_s);
    harness.click(u"creator-archive-more"_s);
    ASSERT_TRUE(shown(100));
    EXPECT_EQ(harness.text(u"creator-archive-footer"_s), u"100 / 120 kayıt"_s);
    harness.click(u"creator-archive-more"_s);
    ASSERT_TRUE(shown(120));
    EXPECT_EQ(harness.text(u"creator-archive-footer"_s), u"120 / 120 kayıt"_s);
    // With 120 of 120 shown there is nothing more to ask for, so the button is gone.
    EXPECT_FALSE(harness.find(u"creator-archive-more"_s));

    harness.click(u"creator-archive-toggle"_s);
    EXPECT_FALSE(section->isExpanded());
    harness.click(u"creator-archive-toggle"_s);
    // The limit is what the card asks for and not what it got: 50 and two presses make 150,
    // although 120 ideas exist.
    EXPECT_EQ(section->limit(), 150) << "a later opening asks for as many as before";
}

TEST(CreatorArchiveSection, SaysSoWhenNothingIsArchived)
{
    ContentCreationHarness harness;
    harness.start();
    harness.click(u"creator-archive-toggle"_s);
    // The message replaces the list, and the footer with its counts is left out as well.
    EXPECT_TRUE(testing::waitUntil([&] { return harness.text(u"creator-archive-message"_s) == u"Arşivlenmiş içerik fikri yok."_s; }));
    EXPECT_FALSE(harness.find(u"creator-archive-footer"_s));
}

// The restore button previews the deleted idea; confirming brings it back to the list with the
// page's message.
TEST(CreatorArchiveSection, RestoresAnArchivedIdeaAfterItsPreview)
{
    ContentCreationHarness harness;
    archive(harness, 1);
    harness.start();
    harness.click(u"creator-archive-toggle"_s);
    ASSERT_TRUE(testing::waitUntil([&] { return harness.rows(u"creator-archive-list"_s).size() == 1; }));
    // Button 0 of the row is the restore button; it opens the preview, and the idea stays deleted
    // until that is confirmed.
    harness.clickRow(u"creator-archive-list"_s, 0, 0);
    QDialog *preview = ContentCreationHarness::waitForDialog(u"creator-archived-document-dialog"_s);
    ASSERT_TRUE(preview);
    ContentCreationHarness::clickIn(preview, u"creator-archived-document-restore"_s);
    // The one idea was archived, so the count of ideas not deleted goes from 0 to 1 once the
    // restore is stored.
    EXPECT_TRUE(testing::waitUntil([&] {
        return harness.files.count(u"SELECT COUNT(*) FROM creator_content_ideas WHERE is_deleted = 0"_s) == 1;
    }));
    // Checked apart from the database, since the message may come after the stored change.
    EXPECT_TRUE(testing::waitUntil([&] {
        return harness.message() == u"İçerik geri getirildi. Metin, sütunlar ve süre geçmişi korundu."_s;
    }));
    // The restored idea has no record, so it returns in the group of ideas without one once the
    // page has reloaded.
    harness.settleData();
    EXPECT_TRUE(testing::waitUntil([&] { return harness.rows(u"creator-idea-group-regular-none-tiles"_s).size() == 1; }));
}

} // namespace
} // namespace orvel::content_creation_fixture
