/*
 * Checks how a document snapshot is drawn for recovery: side by side or stacked, with its
 * headings, block labels, table, legacy text and lazily built rows. The tests wrap a snapshot in a
 * PreviewPage, which shows the preview at a chosen size, and then look up child widgets by object
 * name. Those names carry the column and block index, both counted from zero, so block-0-5 is the
 * sixth block of the first column.
 */
#include "features/shared/recovery/creator_document_snapshot_preview.h"

#include "features/shared/recovery/creator_snapshot_samples.h"
#include "features/shared/widgets/lazy_widget_list.h"
#include "qstring_printing.h"
#include "features/shared/shared_components_fixture.h"

#include <QLabel>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::SnapshotBlockSpec;
using testing::snapshotColumn;

struct PreviewPage {
    // The height is fixed before the page is shown, because the number of rows the lazy list
    // builds depends on how much of it is visible.
    PreviewPage(DocumentRevisionSnapshot snapshot, int width, int height = 520) : page(OrvelTheme::light(), width)
    {
        preview = new CreatorDocumentSnapshotPreview(std::move(snapshot));
        preview->setFixedHeight(height);
        page.add(preview);
        page.show();
    }
    template <class W = QWidget> W *find(const QString &key) const { return preview->findChild<W *>(key); }

    testing::ComponentPage page;
    CreatorDocumentSnapshotPreview *preview;
};

TEST(CreatorDocumentSnapshotPreview, ShowsTheTitleCountsAndEveryFormattedBlockSideBySide)
{
    PreviewPage view(testing::richSnapshot(), 900);
    EXPECT_TRUE(view.preview->isSideBySide());
    // The sample's columns hold 7 and 4 blocks, hence 11 here and 4 in the second column's
    // heading.
    EXPECT_EQ(view.find<QLabel>(u"creator-document-recovery-counts"_s)->text(), u"2 sütun · 11 blok"_s);
    EXPECT_EQ(view.find<QLabel>(u"creator-document-recovery-column-heading-1"_s)->text(), u"Sütun 2 · 4 blok"_s);
    auto *left = view.find(u"creator-document-recovery-column-0"_s);
    auto *right = view.find(u"creator-document-recovery-column-1"_s);
    ASSERT_TRUE(left && right);
    // Weights 1 and 2 share the row one to two.
    EXPECT_NEAR(double(right->width()) / left->width(), 2.0, 0.1);
    EXPECT_EQ(view.find<QLabel>(u"creator-document-recovery-block-meta-0-5"_s)->text(),
              u"Yapılacak · tamamlandı · Öncelik 3"_s);
    // The numbered list counts 1, 2 and its nested step 1.
    const QStringList markers = [&] {
        QStringList texts;
        // Blocks 2 to 4 are the numbered ones in the sample's first column. A findChild without a
        // name returns the first label it meets, so this relies on the marker label coming before
        // the text label.
        for (int b : {2, 3, 4})
            texts << view.find(u"creator-document-recovery-block-0-"_s + QString::number(b))->findChild<QLabel *>()->text();
        return texts;
    }();
    EXPECT_EQ(markers, (QStringList{u"1."_s, u"2."_s, u"1."_s}));
    EXPECT_TRUE(view.find(u"creator-document-recovery-table-grid-1-3-t1"_s));
    EXPECT_EQ(view.find(u"creator-document-recovery-table-1-3-t1-cell-b2"_s)->accessibleName(), u"Satır 2, sütun 2"_s);
    EXPECT_TRUE(view.find<QLabel>(u"creator-document-recovery-table-1-3-t1-cell-text-a1"_s)->text().contains(u"font-weight:700"_s));
    view.page.screenshot(u"creator-document-snapshot-preview"_s);
}

TEST(CreatorDocumentSnapshotPreview, StacksBelow560ForThreeColumnsAndForAnyLegacyText)
{
    const DocumentRevisionColumn one = snapshotColumn({{u"a"_s}});
    // The page is 32 wider than the width named in a case. Three columns stack even at 1200, and
    // so does one column whose legacy text is present but empty: passing QString() differs from
    // leaving the argument out.
    const struct {
        const char *name;
        DocumentRevisionSnapshot snapshot;
        int width;
        bool sideBySide;
    } cases[] = {
        {"one column at 560", DocumentRevisionSnapshot({one}, u"x"_s), 560 + 32, true},
        {"one column at 559", DocumentRevisionSnapshot({one}, u"x"_s), 559 + 32, false},
        {"three columns wide", DocumentRevisionSnapshot({one, snapshotColumn({{u"b"_s}}, 1, 10),
                                                         snapshotColumn({{u"c"_s}}, 1, 20)}, u"x"_s),
         1200, false},
        {"an empty legacy text wide", DocumentRevisionSnapshot({one}, u"x"_s, QString()), 1200, false},
    };
    for (const auto &c : cases) {
        PreviewPage view(c.snapshot, c.width, 200);
        EXPECT_EQ(view.preview->isSideBySide(), c.sideBySide) << c.name;
        EXPECT_EQ(view.find(u"creator-document-recovery-preview-list"_s) != nullptr, !c.sideBySide) << c.name;
    }
}

TEST(CreatorDocumentSnapshotPreview, TheLegacyPanelComesFirstAndABlankTitleIsAdsizBelge)
{
    PreviewPage view(DocumentRevisionSnapshot({snapshotColumn({{u"Blok"_s, 30}})}, u"   "_s, u"  "_s), 900, 300);
    auto *title = view.find<QLabel>(u"creator-document-recovery-preview-title"_s);
    EXPECT_EQ(title->text(), u"Adsız belge"_s);
    EXPECT_EQ(title->toolTip(), u"Adsız belge"_s);
    auto *panel = view.find(u"creator-document-recovery-legacy-markdown-panel"_s);
    auto *heading = view.find(u"creator-document-recovery-column-heading-0"_s);
    ASSERT_TRUE(panel && heading);
    // y() is measured from the parent widget, so this comparison means something only while panel
    // and heading share a parent.
    EXPECT_LT(panel->y(), heading->y());
    EXPECT_EQ(panel->findChild<QLabel *>(u"creator-document-recovery-legacy-markdown-text"_s)->text(), u"  "_s);
    QStringList notes;
    for (QLabel *label : panel->findChildren<QLabel *>())
        notes << label->text();
    EXPECT_TRUE(notes.contains(u"Bu sürümün ek metni yalnızca boşluk karakterleri içerir. Bu sürüme dönmek mevcut ek "
                               u"metni bunlarla değiştirir."_s));
    // Depth 30 is drawn at depth 12 and named 30.
    auto *block = view.find(u"creator-document-recovery-block-0-0"_s);
    // Twelve levels of 12 pixels make 144; without the limit, depth 30 would give 360.
    EXPECT_EQ(block->layout()->contentsMargins().left(), 144);
    EXPECT_EQ(view.find<QLabel>(u"creator-document-recovery-block-meta-0-0"_s)->text(), u"Girinti 30"_s);
}

TEST(CreatorDocumentSnapshotPreview, CreatesBlockViewsOnlyAsTheyScrollIntoView)
{
    QStringList texts;
    for (int i = 0; i < 3000; ++i)
        texts << u"Satır "_s + QString::number(i);
    // At 400 the page is well under the 560 limit, so the preview stacks and there is a lazy list
    // to find.
    PreviewPage longView(testing::plainSnapshot(u"Uzun"_s, texts), 400, 300);
    auto *list = longView.find<LazyWidgetList>(u"creator-document-recovery-preview-list"_s);
    ASSERT_TRUE(list);
    const int first = list->builtCount();
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 200);
    EXPECT_FALSE(longView.find(u"creator-document-recovery-block-0-2999"_s));
    // Each round jumps to the current end of the scroll range and lets pending events run, so that
    // more rows can be built and the range can grow. The cap of 400 rounds ends the loop if block
    // 300 never appears.
    for (int i = 0; i < 400 && !longView.find(u"creator-document-recovery-block-0-300"_s); ++i) {
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        QApplication::processEvents();
    }
    EXPECT_TRUE(longView.find(u"creator-document-recovery-block-0-300"_s));
    EXPECT_LT(list->builtCount(), 3001);
}

} // namespace
} // namespace orvel
