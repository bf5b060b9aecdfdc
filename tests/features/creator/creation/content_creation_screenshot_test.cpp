/*
 * Saves pictures of a filled content creation page at three widths and of the idea editor over it.
 * seed() writes the data before the page starts, so all pictures show the same content. The checks
 * cover that the archive loads, the editor opens and the pictures are saved; how they look is not
 * compared here.
 */
#include "features/creator/creation/content_creation_page_fixture.h"



using namespace Qt::StringLiterals;

namespace orvel::content_creation_fixture {
namespace {

// Fills the critical, regular, finished and archived parts of the page, and links ideas to records
// and a platform. A failed assertion here leaves seed() alone, not the test that called it.
void seed(ContentCreationHarness &harness)
{
    const qint64 youtube = harness.platform(u"YouTube"_s);
    harness.platform(u"Instagram"_s);
    const qint64 camera = harness.device(u"Kamera"_s);
    const qint64 microphone = harness.device(u"Mikrofon"_s);
    harness.device(u"Işık seti"_s);
    const qint64 review = harness.idea(u"Kamera incelemesi"_s, CreatorContentStatus::production, Instant::local(2026, 3, 5), true);
    const qint64 podcast = harness.idea(u"Podcast bölümü"_s, CreatorContentStatus::planned, Instant::local(2026, 4, 12));
    harness.idea(u"Mikrofon karşılaştırması"_s);
    harness.idea(u"Yıl sonu özeti"_s);
    harness.idea(u"Tamamlanan vlog"_s, CreatorContentStatus::completed);
    harness.idea(u"Silinen taslak"_s);
    // Marked as deleted in the database directly, which gives the archive its one row.
    harness.files.execute(u"UPDATE creator_content_ideas SET is_deleted = 1 WHERE title = 'Silinen taslak'"_s);
    ASSERT_TRUE(harness.commands()->replaceDeviceIdeaLinks(camera, {review, podcast}).isSuccess());
    // Replacing works per record, so the podcast keeps its link to the camera and now belongs to
    // both records.
    ASSERT_TRUE(harness.commands()->replaceDeviceIdeaLinks(microphone, {podcast}).isSuccess());
    // The ideas come first and the platform second here, the reverse of the call for records.
    ASSERT_TRUE(harness.commands()->replacePlatformIdeaLinks({review, podcast}, youtube).isSuccess());
}

// The page at the three widths, the archive open, and the idea editor over the medium one.
TEST(ContentCreationScreenshots, WideMediumNarrowArchiveAndEditor)
{
    ContentCreationHarness harness;
    seed(harness);
    harness.start(QSize(1400, 1300));
    // Opened once before the resizing, so that the archive is in each of the three pictures.
    harness.click(u"creator-archive-toggle"_s);
    ASSERT_TRUE(testing::waitUntil([&] { return harness.rows(u"creator-archive-list"_s).size() == 1; }));
    // The windows get taller as they get narrower, since the cards then take more rows.
    const std::pair<QSize, const char16_t *> shots[] = {
        {QSize(1400, 1300), u"content_creation_wide"},
        {QSize(900, 1500), u"content_creation_medium"},
        {QSize(600, 1900), u"content_creation_narrow"},
    };
    for (const auto &[size, name] : shots) {
        harness.window->resize(size);
        // A resize can rebuild the page for another width class, so it has to settle before the
        // picture is taken.
        harness.settleData();
        EXPECT_TRUE(testing::saveScreenshot(*harness.window, QString::fromUtf16(name)));
    }
    harness.window->resize(900, 900);
    harness.settleData();
    // The group of ideas without a record holds two seeded ideas, so row 0 exists.
    QDialog *editor = harness.editFromMenu(u"creator-idea-group-regular-none-tiles"_s, 0);
    ASSERT_TRUE(editor);
    testing::settle();
    EXPECT_TRUE(testing::saveScreenshotWith(*harness.window, *editor, u"content_creation_idea_editor"_s));
    // Closes the editor without accepting it, before the harness takes the window down.
    editor->reject();
}

} // namespace
} // namespace orvel::content_creation_fixture
