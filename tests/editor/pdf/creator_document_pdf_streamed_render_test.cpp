// Pages drawn while later ones are still projected make the file, and fail as, projecting the
// whole document first and rendering it after.
#include "editor/pdf/creator_document_pdf_streamed_render.h"

#include "core/utils/worker_pool.h"
#include "editor/layout/editor_document_fonts.h"
#include "editor/pdf/creator_document_pdf_projection.h"
#include "editor/pdf/creator_document_pdf_renderer.h"
#include "pdf_document_fixture.h"
#include "pdf_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using namespace pdf_test;

QByteArray projectedThenRendered(const QList<CreatorDocumentExportColumn> &columns)
{
    return renderCreatorDocumentPdf(projectCreatorDocumentPdfLayout(columns), loadEditorDocumentFontAssets(),
                                    EditorPageGeometry::a4(), u"Plan"_s);
}

TEST(CreatorDocumentPdfStreamedRender, GivesTheFileOfProjectingFirstAndRenderingAfter)
{
    ensureEditorDocumentFontsLoaded();
    // Every block kind, tables over page breaks, two columns given out of order, and a column
    // laid out in stages whose early pages are drawn before its later rows are measured.
    QList<CreatorDocumentExportColumn> columns = twoColumns();
    columns.append(CreatorDocumentExportColumn(2, stagedColumnBlocks()));
    const QByteArray expected = withoutCreationDate(projectedThenRendered(columns));
    ASSERT_TRUE(expected.startsWith("%PDF"));
    WorkerPool workers;
    for (const int helpers : {0, kHelpers}) {
        SCOPED_TRACE(helpers);
        const QByteArray pdf =
            renderCreatorDocumentPdfWhileProjecting(columns, loadEditorDocumentFontAssets(), u"Plan"_s, &workers, helpers);
        EXPECT_TRUE(withoutCreationDate(pdf) == expected);
    }
}

// A refused row anywhere fails before a character the faces lack on any page, however early,
// also where the early pages of a long column are drawn before its last rows are projected; of
// those characters the first page's is named.
TEST(CreatorDocumentPdfStreamedRender, FailsAsProjectingFirstAndRenderingAfterWould)
{
    ensureEditorDocumentFontsLoaded();
    const QString rightToLeft = u"PDF aktarımı şu anda sağdan sola metin şekillendirmesini desteklemiyor."_s;
    const QString noGlyph = u"Noto Sans PDF fontu şu karakteri desteklemiyor: 😀 (U+1F600)."_s;
    const struct {
        const char *name;
        QString early;
        QString late;
        QString failure;
        qsizetype blocks;
    } cases[] = {
        {"a late row the projection refuses", u"Gülen yüz 😀"_s, u"Toplantı שלום notu"_s, rightToLeft, 0},
        {"an early character the faces lack", u"Gülen yüz 😀"_s, u"Yıldız ✅"_s, noGlyph, 0},
        {"a long column's last row refused", u"Gülen yüz 😀"_s, u"Toplantı שלום notu"_s, rightToLeft, 240},
        {"a long column's early character", u"Gülen yüz 😀"_s, u"Yıldız ✅"_s, noGlyph, 240},
    };
    WorkerPool workers;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QList<CreatorIdeaDocumentBlock> blocks = sectionedBlocks(u"Belge"_s, 3);
        blocks.insert(1, paragraph(c.early));
        while (blocks.size() < c.blocks - 1)
            blocks.append(paragraph(u"Ara %1"_s.arg(blocks.size())));
        blocks.append(paragraph(c.late));
        const QList<CreatorDocumentExportColumn> columns = oneColumn(blocks);
        EXPECT_EQ(failureOf([&] { projectedThenRendered(columns); }), c.failure);
        EXPECT_EQ(failureOf([&] {
                      renderCreatorDocumentPdfWhileProjecting(columns, loadEditorDocumentFontAssets(), {}, &workers,
                                                              kHelpers);
                  }),
                  c.failure);
    }
}

} // namespace
} // namespace orvel
