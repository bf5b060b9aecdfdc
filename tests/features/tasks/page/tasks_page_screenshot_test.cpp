/*
 * Fills a tasks page with a small sample list and takes pictures of it wide, narrow, with the
 * suggestion list open and in the middle of a drag. The steps of the first test share one page, so
 * each one resets what the previous left behind. The second test resizes a page through two widths
 * and checks that the hint texts fit their fields before taking each picture.
 */
#include "tasks_page_fixture.h"

using namespace Qt::StringLiterals;

namespace orvel::tasks_page_screenshot_test {

using tasks_page_fixture::TasksPageHarness;

// A week of work in three categories, with subtasks, days and a finished task.
void seedWeek(TasksPageHarness &h)
{
    // The category ids come first because the tasks below refer to them.
    const qint64 work = h.category("İş");
    const qint64 home = h.category("Ev");
    const qint64 study = h.category("Okul");
    h.tag("acil");
    const qint64 report = h.task("Çeyrek raporunu bitir", {.categoryId = work, .plannedDate = Instant::local(2026, 3, 20)});
    h.child(report, "Satış rakamlarını topla");
    h.child(report, "Grafikleri hazırla");
    h.task("Müşteri toplantısı notları", {.categoryId = work});
    // The last argument makes the task a completed one.
    h.task("Sunum provası", {.categoryId = work}, true);
    const qint64 move = h.task("Taşınma hazırlığı", {.categoryId = home});
    h.child(move, "Koli al");
    h.task("Faturaları öde", {.categoryId = home, .plannedDate = Instant::local(2026, 3, 18)});
    h.task("Makale oku: dağıtık sistemler", {.categoryId = study});
    h.task("Haftalık plan");
}

TEST(TasksPageScreenshot, WideNarrowSuggestionsAndDrag)
{
    TasksPageHarness h;
    seedWeek(h);
    h.start(QSize(1400, 900));
    h.screenshot(u"tasks-page-wide"_s);

    h.window->resize(700, 900);
    testing::settle();
    h.screenshot(u"tasks-page-narrow"_s);

    h.window->resize(1400, 900);
    testing::settle();
    h.quickAdd()->setFocus();
    // An unclosed "<" token asks for suggestions, and "i" can match "İş" because names are
    // compared without Turkish dots and case.
    h.type("<i");
    ASSERT_TRUE(h.quickAdd()->optionsList() && h.quickAdd()->optionsList()->isVisible());
    h.screenshot(u"tasks-page-suggestions"_s);
    // The half-typed token has to go before the drag, or it would show in the last picture.
    QTest::keyClick(h.quickAdd(), Qt::Key_Escape);
    h.quickAdd()->clear();

    // A root of İş dragged over the section's first root, which outlines itself as the target.
    const auto idOf = [&](const QString &title) {
        // Looks a task up by title, so the titles used here must be unique in the seeded list.
        return h.files.value(u"SELECT id FROM tasks WHERE title = ?"_s, {title}).toInteger();
    };
    const QPoint from = h.rect(u"task-grid-drag-%1"_s.arg(idOf(u"Müşteri toplantısı notları"_s))).center();
    const QPoint onto = h.rect(u"task-title-%1"_s.arg(idOf(u"Çeyrek raporunu bitir"_s))).center();
    // The centre of a default QRect is (0, 0), so a null point means there is no drag handle to
    // press.
    ASSERT_FALSE(from.isNull());
    QTest::mousePress(h.viewport(), Qt::LeftButton, {}, from);
    // The pointer moves twice with the button held, 6 px first and then onto the target. The
    // release waits until the picture is taken, so that it shows the drag in progress.
    QTest::mouseMove(h.viewport(), from + QPoint(0, -6));
    QTest::mouseMove(h.viewport(), onto);
    h.screenshot(u"tasks-page-drag"_s);
    QTest::mouseRelease(h.viewport(), Qt::LeftButton, {}, onto);
}

// A narrow search box (136 px on an 1,100 px page, 120 px on a 900 px one) and the quick-add
// line of a 900 px page show their hints' leading parts whole, never a hint cut inside a word.
TEST(TasksPageScreenshot, HintsKeepWholeWordsOnNarrowPages)
{
    const struct {
        int pageWidth;
        int searchWidth;
        QString quickAddHint;
    } cases[] = {
        {1100, 136, u"Yeni görev · < ile kategori/platform/etiket ata"_s},
        {900, 120, u"Yeni görev"_s},
    };
    TasksPageHarness h;
    h.start(QSize(1100, 800));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pageWidth);
        h.window->resize(c.pageWidth, 800);
        testing::settle();
        EXPECT_EQ(h.search()->width(), c.searchWidth);
        EXPECT_EQ(h.search()->placeholderText(), u"Görev ara"_s);
        EXPECT_EQ(h.quickAdd()->placeholderText(), c.quickAddHint);
        // The casts give the braced list one element type, which the loop needs.
        for (const HintedLineEdit *field : {static_cast<const HintedLineEdit *>(h.search()),
                                            static_cast<const HintedLineEdit *>(h.quickAdd())}) {
            const QString shown = field->placeholderText();
            // elidedText returns its input unchanged only when the text fits the given width, so
            // equality proves that nothing is cut.
            EXPECT_EQ(field->fontMetrics().elidedText(shown, Qt::ElideRight, field->hintWidth()), shown)
                << field->objectName().toStdString();
        }
        h.screenshot(u"tasks-page-hints-%1"_s.arg(c.pageWidth));
    }
}

} // namespace orvel::tasks_page_screenshot_test
