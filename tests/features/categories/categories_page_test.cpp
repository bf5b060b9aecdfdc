#include "categories_page_fixture.h"

#include "features/categories/category_input_field.h"
#include "features/categories/category_parent_picker.h"
#include "features/shared/widgets/breakpoint_row.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStyledItemDelegate>
#include <set>

using namespace Qt::StringLiterals;

namespace orvel::categories_page_fixture {
namespace {

// Counts, by row, what the tree's cards paint, and paints them as the page's own delegate does.
class CountingDelegate : public QStyledItemDelegate {
public:
    explicit CountingDelegate(QAbstractItemDelegate *painter) : _painter(painter) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        ++paints[index.row()];
        _painter->paint(painter, option, index);
    }
    mutable std::map<int, int> paints;

private:
    QAbstractItemDelegate *_painter;
};

QMenu *openMenu(const QString &name)
{
    QMenu *found = nullptr;
    EXPECT_TRUE(testing::waitUntil([&] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *menu = qobject_cast<QMenu *>(widget); menu && menu->isVisible() && menu->objectName() == name)
                found = menu;
        return found != nullptr;
    }));
    return found;
}

void trigger(QMenu *menu, const QString &label)
{
    for (QAction *action : menu->actions())
        if (action->text() == label) {
            action->trigger();
            menu->hide();
            testing::settle();
            return;
        }
    ADD_FAILURE() << "no entry " << label.toStdString();
}

} // namespace

// " Ev " is stored as "Ev" after every sibling ever placed, the deleted ones included; the add
// row clears, keeps the focus and goes back to "Ana kategori". Blanks alone add nothing.
TEST(CategoriesPage, AddsATrimmedCategoryAfterTheLastSiblingAndResetsTheRow)
{
    CategoriesPageHarness harness;
    const qint64 home = harness.category(u"Aile"_s);
    harness.category(u"İş"_s);
    harness.files.execute(u"INSERT INTO categories (name, created_at, sort_order, is_deleted) "
                          "VALUES ('Eski', '2024-01-01T00:00:00.000Z', 7, 1)"_s);
    harness.start();
    auto *input = harness.find<CategoryInputField>(u"category-input"_s);
    ASSERT_TRUE(input);

    input->setFocus();
    QTest::keyClicks(input, u"   "_s);
    QTest::keyClick(input, Qt::Key_Return);
    harness.settleData();
    EXPECT_EQ(harness.files.count(u"SELECT COUNT(*) FROM categories"_s), 3) << "blanks add nothing";

    input->clear();
    QTest::keyClicks(input, u" Ev "_s);
    QTest::keyClick(input, Qt::Key_Return);
    harness.settleData();
    const auto stored = harness.files.query(u"SELECT name, parent_id, sort_order, priority FROM categories "
                                            "WHERE name LIKE '%Ev%' AND is_deleted = 0"_s);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front().value(u"name"_s).toText(), u"Ev"_s);
    EXPECT_TRUE(stored.front().value(u"parent_id"_s).isNull());
    EXPECT_EQ(stored.front().value(u"sort_order"_s).toReal(), 8.0);
    EXPECT_EQ(stored.front().value(u"priority"_s).toInteger(), 3);
    EXPECT_TRUE(input->text().isEmpty());
    EXPECT_TRUE(input->hasFocus());
    EXPECT_EQ(harness.find<QLabel>(u"category-count"_s)->text(), u"3 kategori"_s);

    // Under a chosen parent: after that parent's last child, and the picker resets.
    auto *picker = harness.find<CategoryParentPicker>(u"category-parent-picker"_s);
    const int aile = picker->findText(u"Aile"_s);
    picker->setCurrentIndex(aile);
    Q_EMIT picker->activated(aile);
    QTest::keyClicks(input, u"Çocuklar"_s);
    QTest::keyClick(input, Qt::Key_Return);
    harness.settleData();
    EXPECT_EQ(harness.files.value(u"SELECT parent_id FROM categories WHERE name = 'Çocuklar'"_s).toInteger(), home);
    EXPECT_EQ(picker->currentText(), u"Ana kategori"_s);
}

// "Vazgeç" keeps everything; "Sil" marks the category and its whole sub-tree deleted, leaves
// their tasks without a category and says "Kategori silindi.".
TEST(CategoriesPage, DeletingACategoryMarksItsWholeSubtreeDeleted)
{
    CategoriesPageHarness harness;
    const qint64 work = harness.category(u"İş"_s);
    const qint64 client = harness.category(u"Müşteri"_s, work);
    const qint64 project = harness.category(u"Proje"_s, client);
    const qint64 other = harness.category(u"Ev"_s);
    const qint64 task = *harness.container->read(taskCommandsProvider)
                             ->createRoot(u"Teklif yaz"_s, {.categoryId = project})
                             .value()
                             .id();
    harness.start();

    harness.click(u"category-delete-%1"_s.arg(work));
    QDialog *question = CategoriesPageHarness::dialog(u"category-delete-dialog"_s);
    ASSERT_TRUE(question);
    EXPECT_EQ(question->findChild<QLabel *>(u"category-delete-text"_s)->text(),
              u"“İş” ve alt kategorileri listeden kaldırılacak. Bağlı görev ve rutinler kategorisiz kalacak; geçmiş "
              "süre kayıtları korunacak."_s);
    CategoriesPageHarness::answer(u"category-delete-dialog"_s, u"category-delete-cancel"_s);
    EXPECT_EQ(harness.files.count(u"SELECT COUNT(*) FROM categories WHERE is_deleted = 1"_s), 0);

    harness.click(u"category-delete-%1"_s.arg(work));
    CategoriesPageHarness::answer(u"category-delete-dialog"_s, u"category-delete-confirm"_s);
    harness.settleData();
    EXPECT_EQ(harness.message(), u"Kategori silindi."_s);
    const auto deleted = harness.files.query(u"SELECT id FROM categories WHERE is_deleted = 1 ORDER BY id"_s);
    ASSERT_EQ(deleted.size(), 3u);
    EXPECT_EQ(deleted[0].value(u"id"_s).toInteger(), work);
    EXPECT_EQ(deleted[1].value(u"id"_s).toInteger(), client);
    EXPECT_EQ(deleted[2].value(u"id"_s).toInteger(), project);
    EXPECT_TRUE(harness.files.value(u"SELECT category_id FROM tasks WHERE id = ?"_s, {task}).isNull());
    EXPECT_EQ(harness.rows(), QStringList{u"Ev"_s});
    EXPECT_EQ(harness.facts(other).category.name(), u"Ev"_s);
}

// In the two lanes: a folder dropped on a card makes its category that card's last child, with
// its own sub-tree; dropped on its own child it is refused with the store's message; a drag
// handle dropped on a sibling places its category before that sibling, and a card of another
// parent takes no such drop.
TEST(CategoriesPage, WideDropsReparentAndReorderAndRefuseAMoveUnderItsOwnChild)
{
    CategoriesPageHarness harness;
    const qint64 a = harness.category(u"A"_s);
    const qint64 a1 = harness.category(u"A1"_s, a);
    const qint64 b = harness.category(u"B"_s);
    const qint64 c = harness.category(u"C"_s);
    harness.start();
    ASSERT_TRUE(harness.tree()->isWide());
    const auto centreOf = [&](qint64 id) { return harness.tree()->controlRect(u"category-card-%1"_s.arg(id)).center(); };

    harness.drag(u"category-reparent-%1"_s.arg(a), centreOf(a1));
    EXPECT_EQ(harness.message(), u"Kategori kendi alt kategorisinin altına taşınamaz."_s);
    EXPECT_TRUE(harness.files.value(u"SELECT parent_id FROM categories WHERE id = ?"_s, {a}).isNull());

    // Over a card of another parent a reorder drag lights nothing up and moves nothing.
    harness.pressOn(u"category-sort-%1"_s.arg(b));
    harness.moveTo(centreOf(a1));
    testing::settle();
    EXPECT_EQ(harness.tree()->paintState(*harness.model()->tree().rowOf(a1)).dropHighlight, 0);
    harness.release(centreOf(a1));
    harness.settleData();
    EXPECT_EQ(harness.rows(), (QStringList{u"A"_s, u"  A1"_s, u"B"_s, u"C"_s}));

    harness.drag(u"category-sort-%1"_s.arg(c), centreOf(a));
    harness.settleData();
    EXPECT_EQ(harness.rows(), (QStringList{u"C"_s, u"A"_s, u"  A1"_s, u"B"_s}));

    harness.drag(u"category-reparent-%1"_s.arg(a), centreOf(b));
    harness.settleData();
    EXPECT_EQ(harness.rows(), (QStringList{u"C"_s, u"B"_s, u"  A"_s, u"    A1"_s}));
    EXPECT_EQ(harness.files.value(u"SELECT parent_id FROM categories WHERE id = ?"_s, {a}).toInteger(), b);
}

// A child whose parent left the list and two categories that are each other's parent: every
// category is one row, the unreachable ones at the top with their sub-trees under them.
TEST(CategoriesPage, AnOrphanAndAParentLoopFlattenIntoOneRowEach)
{
    CategoriesPageHarness harness;
    harness.files.execute(u"INSERT INTO categories (id, name, parent_id, created_at, sort_order, is_deleted) VALUES "
                          "(1, 'Üst', NULL, '2024-01-01T00:00:00.000Z', 1, 0), "
                          "(2, 'Alt', 1, '2024-01-01T00:00:00.000Z', 1, 0), "
                          "(3, 'Silinen', NULL, '2024-01-01T00:00:00.000Z', 2, 1), "
                          "(4, 'Yetim', 3, '2024-01-01T00:00:00.000Z', 1, 0), "
                          "(5, 'Yetimin çocuğu', 4, '2024-01-01T00:00:00.000Z', 1, 0), "
                          "(6, 'X', NULL, '2024-01-01T00:00:00.000Z', 1, 0), "
                          "(7, 'Y', 6, '2024-01-01T00:00:00.000Z', 1, 0), "
                          "(8, 'Z', 7, '2024-01-01T00:00:00.000Z', 2, 0)"_s);
    harness.files.execute(u"UPDATE categories SET parent_id = 7 WHERE id = 6"_s);
    harness.start(QSize(900, 800));

    EXPECT_EQ(harness.rows(), (QStringList{u"Üst"_s, u"  Alt"_s, u"Yetim"_s, u"  Yetimin çocuğu"_s, u"Y"_s, u"  X"_s,
                                           u"  Z"_s}));
    EXPECT_EQ(harness.find<QLabel>(u"category-count"_s)->text(), u"7 kategori"_s);
}

// A running category timer adds each of its seconds to its category and that category's
// ancestors as it passes; only those cards paint again.
// The running timer's time is counted when the page is built: the numbers do not tick, and
// the next build shows the category and its ancestors with the time run so far.
TEST(CategoriesPage, ARunningTimerIsCountedAtTheRebuildAndDoesNotTick)
{
    CategoriesPageHarness harness;
    const qint64 work = harness.category(u"İş"_s);
    const qint64 client = harness.category(u"Müşteri"_s, work);
    const qint64 project = harness.category(u"Proje"_s, client);
    const qint64 home = harness.category(u"Ev"_s);
    harness.tracked(project, 59 * 60);
    harness.tracked(work, 30 * 60);
    harness.start();
    ASSERT_EQ(harness.facts(work).totalSeconds, 89 * 60);

    harness.click(u"category-timer-%1"_s.arg(client));
    ASSERT_TRUE(harness.facts(client).timerRunning);
    auto *counting = new CountingDelegate(harness.tree()->itemDelegate());
    counting->setParent(harness.tree());
    harness.tree()->setItemDelegate(counting);
    testing::settle();
    counting->paints.clear();
    harness.passSeconds(3);
    EXPECT_EQ(harness.facts(client).totalSeconds, 59 * 60) << "no tick";
    EXPECT_EQ(harness.facts(work).totalSeconds, 89 * 60);
    EXPECT_TRUE(counting->paints.empty()) << "no row is drawn again for a second of the timer";

    harness.category(u"Yeni"_s); // the list changes: the page is built again
    ASSERT_TRUE(testing::waitUntil([&] { return harness.rows().contains(u"Yeni"_s); }));
    harness.settleData(); // a slower load may still build the page once more, at this same moment
    EXPECT_EQ(harness.facts(client).totalSeconds, 59 * 60 + 3) << "its child's time and its own";
    EXPECT_EQ(harness.facts(work).totalSeconds, 89 * 60 + 3);
    EXPECT_EQ(harness.facts(project).totalSeconds, 59 * 60);
    EXPECT_EQ(harness.facts(home).totalSeconds, 0);
    EXPECT_TRUE(harness.facts(client).timerRunning);
    harness.passSeconds(57);
    EXPECT_EQ(harness.facts(client).totalSeconds, 59 * 60 + 3);
    EXPECT_TRUE(categoryCardSubtitle(harness.facts(work)).endsWith(u"· 1 sa 29 dk"_s));
    EXPECT_TRUE(categoryCardSubtitle(harness.facts(client)).endsWith(u"· 59 dk"_s));
}

// The flag's menu stores the priority; a refused change says why instead of showing the old
// flag again without a word.
TEST(CategoriesPage, APriorityChangeIsStoredAndARefusalIsShown)
{
    CategoriesPageHarness harness;
    const qint64 work = harness.category(u"İş"_s);
    harness.start();

    harness.click(u"category-priority-%1"_s.arg(work));
    trigger(openMenu(u"category-priority-menu"_s), u"4 · Yüksek"_s);
    harness.settleData();
    EXPECT_EQ(harness.files.value(u"SELECT priority FROM categories WHERE id = ?"_s, {work}).toInteger(), 4);
    EXPECT_EQ(categoryCardToolTip(harness.facts(work), CategoryCardControl::priority), u"Kategori önceliği: 4"_s);

    harness.files.execute(u"CREATE TRIGGER refuse_priority BEFORE UPDATE OF priority ON categories "
                          "BEGIN SELECT RAISE(ABORT, 'öncelik yazılamadı'); END"_s);
    harness.click(u"category-priority-%1"_s.arg(work));
    trigger(openMenu(u"category-priority-menu"_s), u"1 · En düşük"_s);
    EXPECT_TRUE(harness.message().contains(u"Veritabanı bu değişikliği kabul etmedi"_s)) << harness.message().toStdString();
    EXPECT_EQ(harness.files.value(u"SELECT priority FROM categories WHERE id = ?"_s, {work}).toInteger(), 4);
}

// The header stacks below 760 px of its own width; the tree takes two lanes from 1,100 px.
TEST(CategoriesPage, LaysOutByTheBreakpointsOfTheHeaderAndTheTree)
{
    CategoriesPageHarness harness;
    const qint64 a = harness.category(u"A"_s);
    harness.category(u"A1"_s, a);
    harness.category(u"B"_s);
    harness.start(QSize(1400, 900));
    auto *addRow = dynamic_cast<BreakpointRow *>(harness.find(u"category-input"_s)->parentWidget());
    ASSERT_TRUE(addRow);
    const int headerMargin = harness.window->width() - addRow->width();
    const int treeMargin = harness.window->width() - harness.tree()->width();

    struct WidthCase {
        int headerWidth;
        bool headerSideBySide;
    };
    for (const WidthCase &c : {WidthCase{759, false}, WidthCase{760, true}}) {
        SCOPED_TRACE(c.headerWidth);
        harness.window->resize(c.headerWidth + headerMargin, 900);
        testing::settle();
        EXPECT_EQ(addRow->width(), c.headerWidth);
        EXPECT_EQ(addRow->isWide(), c.headerSideBySide);
        const QWidget *picker = harness.find(u"category-parent-picker"_s);
        EXPECT_EQ(picker->y() > harness.find(u"category-input"_s)->y(), !c.headerSideBySide);
    }
    struct TreeCase {
        int treeWidth;
        bool lanes;
    };
    for (const TreeCase &c : {TreeCase{1099, false}, TreeCase{1100, true}}) {
        SCOPED_TRACE(c.treeWidth);
        harness.window->resize(c.treeWidth + treeMargin, 900);
        testing::settle();
        EXPECT_EQ(harness.tree()->width(), c.treeWidth);
        EXPECT_EQ(harness.tree()->isWide(), c.lanes);
        // Two branches share the lanes only in the wide layout.
        EXPECT_EQ(harness.tree()->laneOf(2), c.lanes ? 1 : 0) << "B, the second branch";
    }
}

} // namespace orvel::categories_page_fixture
