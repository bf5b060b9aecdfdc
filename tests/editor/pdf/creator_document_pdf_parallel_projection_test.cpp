// The rows of a long document projected on several threads give the pages, and so the file,
// that projecting them one after the other on one thread gives.
#include "editor/pdf/creator_document_pdf_projection.h"

#include "core/utils/worker_pool.h"
#include "editor/layout/editor_document_fonts.h"
#include "editor/pdf/creator_document_pdf_renderer.h"
#include "editor/pdf/pdf_unsupported_content_error.h"
#include "pdf_document_fixture.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using namespace pdf_test;

constexpr int kHelpers = 3;

// Every kind of row, a paragraph and two tables that run over page breaks, `sections` times.
QList<CreatorIdeaDocumentBlock> sectionedBlocks(const QString &stem, int sections)
{
    QList<CreatorIdeaDocumentBlock> blocks;
    for (int s = 0; s < sections; ++s) {
        const QString styled = u"%1 %2: kalın ve eğik sözcükler bir satırda."_s.arg(stem).arg(s);
        blocks.append(heading(u"%1 bölüm %2"_s.arg(stem).arg(s), 1 + s % 3));
        blocks.append(formatted(styled, DocumentTextFormat(0, {{int(styled.indexOf(u"kalın"_s)),
                                                                int(styled.indexOf(u"kalın"_s)) + 5,
                                                                int(DocumentTextMark::bold)},
                                                               {int(styled.indexOf(u"eğik"_s)),
                                                                int(styled.indexOf(u"eğik"_s)) + 4,
                                                                int(DocumentTextMark::italic)}})));
        blocks.append(listItem(u"Birinci madde"_s, DocumentListStyle::numbered));
        blocks.append(listItem(u"İç madde, sayfanın sağ kenarına kadar uzanıp bir alt satıra sarılacak kadar "
                               u"uzun bir metin taşıyan bir liste maddesi"_s,
                               DocumentListStyle::bullet, 1));
        blocks.append(todo(u"Bitmiş iş"_s, true));
        blocks.append(quoted(u"Alıntı"_s));
        blocks.append(paragraph(softLines(u"%1 satır"_s.arg(stem), 24)));
        blocks.append(tableBlock(u"%1-t%2"_s.arg(stem).arg(s), 9, 3, s % 2 == 0, [](const QString &id, int r, int c) {
            return DocumentTableCell(id, c == 1 ? u"Uzun bir hücre metni, iki satıra sarılır"_s
                                                : u"Hücre %1.%2"_s.arg(r).arg(c));
        }));
    }
    return blocks;
}

// Two columns, the second given first: each starts on pages of its own, in index order.
QList<CreatorDocumentExportColumn> twoColumns()
{
    return {CreatorDocumentExportColumn(1, sectionedBlocks(u"Sağ"_s, 2)),
            CreatorDocumentExportColumn(0, sectionedBlocks(u"Sol"_s, 3))};
}

// QPdfWriter stamps the file with the time it was written.
QByteArray withoutCreationDate(QByteArray pdf)
{
    static const QRegularExpression date(uR"(/CreationDate \(D:[^)]*\))"_s);
    return QString::fromLatin1(pdf).replace(date, u"/CreationDate ()"_s).toLatin1();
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
    ASSERT_EQ(shared.pages().size(), alone.pages().size());
    for (qsizetype page = 0; page < alone.pages().size(); ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(shared.pages()[page].textRuns(), alone.pages()[page].textRuns());
        EXPECT_EQ(shared.pages()[page].lines(), alone.pages()[page].lines());
        EXPECT_EQ(shared.pages()[page].rectangles(), alone.pages()[page].rectangles());
    }

    const EditorDocumentFontAssets &assets = loadEditorDocumentFontAssets();
    const QByteArray sequentialPdf = renderCreatorDocumentPdf(alone, assets, EditorPageGeometry::a4(), u"Plan"_s);
    const QByteArray parallelPdf = renderCreatorDocumentPdf(shared, assets, EditorPageGeometry::a4(), u"Plan"_s);
    ASSERT_TRUE(sequentialPdf.startsWith("%PDF"));
    EXPECT_TRUE(withoutCreationDate(parallelPdf) == withoutCreationDate(sequentialPdf));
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
