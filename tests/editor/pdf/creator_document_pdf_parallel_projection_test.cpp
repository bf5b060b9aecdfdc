// The rows of a long document projected on several threads give the pages, and so the file,
// that projecting them one after the other on one thread gives.
#include "editor/pdf/creator_document_pdf_projection.h"

#include "core/utils/worker_pool.h"
#include "editor/layout/editor_document_fonts.h"
#include "editor/pdf/creator_document_pdf_renderer.h"
#include "editor/pdf/pdf_unsupported_content_error.h"
#include "pdf_document_fixture.h"
#include "pdf_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using namespace pdf_test;

void expectSamePages(const CreatorDocumentPdfLayout &shared, const CreatorDocumentPdfLayout &alone)
{
    ASSERT_EQ(shared.pages().size(), alone.pages().size());
    for (qsizetype page = 0; page < alone.pages().size(); ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(shared.pages()[page].textRuns(), alone.pages()[page].textRuns());
        EXPECT_EQ(shared.pages()[page].lines(), alone.pages()[page].lines());
        EXPECT_EQ(shared.pages()[page].rectangles(), alone.pages()[page].rectangles());
    }
}

TEST(CreatorDocumentPdfParallelProjection, GivesThePagesAndTheBytesOfOneThread)
{
    ensureEditorDocumentFontsLoaded();
    const QList<CreatorDocumentExportColumn> columns = twoColumns();
    WorkerPool workers;
    const CreatorDocumentPdfLayout alone = projectCreatorDocumentPdfLayout(columns);
    const CreatorDocumentPdfLayout shared = projectCreatorDocumentPdfLayout(columns, &workers, kHelpers);
    // Enough pages that every thread gets runs of rows, and rows that run over a break
    // between two runs.
    ASSERT_GE(alone.pages().size(), 6);
    expectSamePages(shared, alone);

    const EditorDocumentFontAssets &assets = loadEditorDocumentFontAssets();
    const QByteArray sequentialPdf = renderCreatorDocumentPdf(alone, assets, EditorPageGeometry::a4(), u"Plan"_s);
    const QByteArray parallelPdf = renderCreatorDocumentPdf(shared, assets, EditorPageGeometry::a4(), u"Plan"_s);
    ASSERT_TRUE(sequentialPdf.startsWith("%PDF"));
    EXPECT_TRUE(withoutCreationDate(parallelPdf) == withoutCreationDate(sequentialPdf));
}

// A column long enough to be laid out in stages, whose first stage ends with a row on the last
// page of a table that runs over a page break: the pages handed over from each stage are the
// pages of one thread.
TEST(CreatorDocumentPdfParallelProjection, ALongColumnsEarlyPagesAreThoseOfOneThread)
{
    ensureEditorDocumentFontsLoaded();
    const QList<CreatorIdeaDocumentBlock> blocks = stagedColumnBlocks();
    ASSERT_EQ(creatorDocumentPdfLayoutStages(int(blocks.size())), (QList<int>{25, 50, 100, 200}));
    WorkerPool workers;
    const CreatorDocumentPdfLayout alone = projectCreatorDocumentPdfLayout(oneColumn(blocks));
    const CreatorDocumentPdfLayout shared = projectCreatorDocumentPdfLayout(oneColumn(blocks), &workers, kHelpers);
    ASSERT_GE(alone.pages().size(), 5);
    expectSamePages(shared, alone);
}

// The failure is the one the first failing row gives, from whichever thread projected it.
TEST(CreatorDocumentPdfParallelProjection, ARefusedRowOnALatePageFailsTheWholeProjection)
{
    ensureEditorDocumentFontsLoaded();
    QList<CreatorIdeaDocumentBlock> blocks = sectionedBlocks(u"Belge"_s, 3);
    blocks.append(paragraph(u"Toplantı שלום notu"_s));
    WorkerPool workers;
    QString message;
    try {
        projectCreatorDocumentPdfLayout(oneColumn(blocks), &workers, kHelpers);
    } catch (const PdfUnsupportedContentError &error) {
        message = error.message();
    }
    EXPECT_EQ(message, u"PDF aktarımı şu anda sağdan sola metin şekillendirmesini desteklemiyor."_s);
}

} // namespace
} // namespace orvel
