#include "editor/editor_screenshots.h"
#include "editor/pdf/pdf_document_fixture.h"
#include "editor/view/editor_view_fixture.h"

#include <QInputMethodEvent>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::view_test;

namespace {

// Every kind of block a column holds.
QList<CreatorIdeaDocumentBlock> everyBlockKind()
{
    return {pdf_test::heading(u"Haftalık plan"_s, 1),
            pdf_test::paragraph(u"Bu hafta ekibin yapacağı işler, her birinin neden önemli olduğu ve kimin sorumlu olduğu "
                      u"aşağıda özetlenmiştir; kararlar ve teslim tarihleri tabloda durur."_s),
            pdf_test::heading(u"Öncelikler"_s, 2),
            pdf_test::listItem(u"Yayın takvimini güncelle"_s, DocumentListStyle::bullet),
            pdf_test::listItem(u"Ses kaydını gözden geçir"_s, DocumentListStyle::bullet, 1),
            pdf_test::listItem(u"Kapak görselini seç"_s, DocumentListStyle::numbered),
            pdf_test::listItem(u"Açıklama metnini yaz"_s, DocumentListStyle::numbered),
            pdf_test::heading(u"Yapılacaklar"_s, 3),
            pdf_test::todo(u"Mikrofonu test et"_s, false),
            pdf_test::todo(u"Sponsor notlarını gönder"_s, true),
            pdf_test::quoted(u"İyi bir plan bugün uygulanandır."_s),
            pdf_test::paragraph(pdf_test::softLines(u"Satır sonu"_s, 3)),
            pdf_test::tableBlock(u"plan"_s, 3, 3, true,
                       [](const QString &id, int r, int c) {
                           return DocumentTableCell(id, r == 0 ? u"Başlık %1"_s.arg(c + 1) : u"Hücre %1.%2"_s.arg(r).arg(c));
                       }),
            pdf_test::paragraph(u"Tablonun altındaki son paragraf."_s)};
}

void save(ViewFixture &fixture, const QString &name)
{
    EXPECT_TRUE(editor_test::savePicture(fixture.view->grab().toImage(), name));
}

} // namespace

TEST(CreatorEditorViewportScreenshots, EveryBlockKindInBothModes)
{
    ViewFixture fixture(everyBlockKind(), {}, QSize(900, 760));
    fixture.focus();
    fixture.controller().setSelection(EditorTextSelection::range(20, 60));
    fixture.pump();
    save(fixture, u"editor-view-continuous"_s);

    fixture.setPaperMode(true);
    ASSERT_TRUE(fixture.pumpUntil([&] { return fixture.view->isPaperMode(); }));
    save(fixture, u"editor-view-paper"_s);
}

TEST(CreatorEditorViewportScreenshots, ASelectionAcrossAPageBreak)
{
    QList<CreatorIdeaDocumentBlock> blocks;
    for (int i = 1; i <= 60; ++i)
        blocks.append(pdf_test::paragraph(u"Paragraf %1: sayfalar arasında süren bir seçimin parçası olan satır."_s.arg(i)));
    ViewFixture fixture(blocks, [](CreatorEditorViewportConfiguration &c) { c.paperMode = true; }, QSize(900, 600));
    ASSERT_TRUE(fixture.pumpUntil([&] { return fixture.view->isPaperMode(); }));
    const auto &paged = dynamic_cast<const EditorPagedViewportLayout &>(fixture.view->layout());
    const double pageBreak = paged.geometry().pageStride();
    fixture.view->verticalScrollBar()->setValue(static_cast<int>(pageBreak - 300));
    fixture.pump();
    // From a row above the break to one below it.
    auto &layout = const_cast<EditorCanvasLayout &>(fixture.view->layout());
    const int above = layout.getPositionForOffset(QPointF(paged.pageOriginX() + 200, pageBreak - 150)).offset;
    const int below = layout.getPositionForOffset(QPointF(paged.pageOriginX() + 300, pageBreak + 150)).offset;
    fixture.controller().setSelection(EditorTextSelection::range(above, below));
    fixture.pump();
    save(fixture, u"editor-view-selection-over-page-break"_s);
}

TEST(CreatorEditorViewportScreenshots, AnOpenComposition)
{
    ViewFixture fixture({pdf_test::heading(u"Notlar"_s, 2), pdf_test::paragraph(u"Toplantıda "_s)});
    fixture.focus();
    fixture.controller().setSelection(EditorTextSelection::collapsed(static_cast<int>(
        fixture.controller().value().text.size())));
    QInputMethodEvent preedit(u"konuşulanlar"_s, {});
    QApplication::sendEvent(fixture.view.get(), &preedit);
    fixture.pump();
    ASSERT_TRUE(fixture.view->hasActiveComposition());
    save(fixture, u"editor-view-open-composition"_s);
}
