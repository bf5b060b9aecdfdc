#pragma once

#include "editor/layout/editor_page_geometry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

namespace orvel {

class CreatorDocumentPdfFontSet;
class CreatorDocumentPdfLayout;
class EditorDocumentFontAssets;
class WorkerPool;
struct CreatorDocumentPdfDrawnPage;

// The bytes of a PDF with one A4 portrait page per page of `layout`, drawn at 96 dpi (a
// logical pixel is 0.75 pt) with the four faces of `assets` embedded: per page its rectangles,
// then its lines, then its text runs, each run scaled horizontally to the width the editor
// measured. The pages are made ready to draw (drawnCreatorDocumentPdfPage: text shaped, pens
// made, rectangles checked) on the calling thread and up to `helpers` threads of `helperPool`,
// then one writer draws them in order: the bytes are those of doing it all on one thread. The
// glyphs of the whole layout are checked before anything is drawn; every failure ends the
// render without bytes: PdfUnsupportedContentError for content it cannot reproduce,
// ArgumentError "Creator PDF currently supports A4 portrait pages." for another page size,
// StateError for a broken invariant; of the pages that cannot be made ready, the first's. Needs
// the document family registered (ensureEditorDocumentFontsLoaded); runs on any thread.
// `title` is the file's Title metadata.
QByteArray renderCreatorDocumentPdf(const CreatorDocumentPdfLayout &layout, const EditorDocumentFontAssets &assets,
                                    const EditorPageGeometry &geometry = EditorPageGeometry::a4(),
                                    const QString &title = {}, WorkerPool *helperPool = nullptr, int helpers = 0);

// One PDF drawn page by page, in order, on the thread that made it: the file
// renderCreatorDocumentPdf gives for the pages it is handed, each made ready to draw
// (drawnCreatorDocumentPdfPage). The glyph check and the making ready are the caller's. StateError when the writer cannot start, add a page
// or finish.
class CreatorDocumentPdfWriter {
public:
    CreatorDocumentPdfWriter(const CreatorDocumentPdfFontSet &fonts, const QString &title);
    ~CreatorDocumentPdfWriter();
    CreatorDocumentPdfWriter(const CreatorDocumentPdfWriter &) = delete;
    CreatorDocumentPdfWriter &operator=(const CreatorDocumentPdfWriter &) = delete;

    void addPage(const CreatorDocumentPdfDrawnPage &page);
    // The file's bytes; without pages it has one, empty.
    QByteArray finish();

private:
    struct Parts;
    std::unique_ptr<Parts> _parts;
};

} // namespace orvel
