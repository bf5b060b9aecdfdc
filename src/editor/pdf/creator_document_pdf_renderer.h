#pragma once

#include "editor/layout/editor_page_geometry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

namespace orvel {

class CreatorDocumentPdfFontSet;
class CreatorDocumentPdfLayout;
class CreatorDocumentPdfPage;
class EditorDocumentFontAssets;
class WorkerPool;
struct CreatorDocumentPdfShapedRun;

// The bytes of a PDF with one A4 portrait page per page of `layout`, drawn at 96 dpi (a
// logical pixel is 0.75 pt) with the four faces of `assets` embedded: per page its rectangles,
// then its lines, then its text runs, each run scaled horizontally to the width the editor
// measured. The runs are shaped on the calling thread and up to `helpers` threads of
// `helperPool`, then one writer draws the pages in order: the bytes are those of shaping them
// all on one thread. The glyphs of the whole layout are checked before anything is drawn;
// every failure ends the render without bytes: PdfUnsupportedContentError for content it cannot reproduce,
// ArgumentError "Creator PDF currently supports A4 portrait pages." for another page size,
// StateError for a broken invariant; a run's failure is the first run's in page order. Needs
// the document family registered (ensureEditorDocumentFontsLoaded); runs on any thread.
// `title` is the file's Title metadata.
QByteArray renderCreatorDocumentPdf(const CreatorDocumentPdfLayout &layout, const EditorDocumentFontAssets &assets,
                                    const EditorPageGeometry &geometry = EditorPageGeometry::a4(),
                                    const QString &title = {}, WorkerPool *helperPool = nullptr, int helpers = 0);

// One PDF drawn page by page, in order, on the thread that made it: the file
// renderCreatorDocumentPdf gives for the pages it is handed, each with its text shaped. The glyph
// check and the shaping are the caller's. StateError when the writer cannot start, add a page
// or finish.
class CreatorDocumentPdfWriter {
public:
    CreatorDocumentPdfWriter(const CreatorDocumentPdfFontSet &fonts, const QString &title);
    ~CreatorDocumentPdfWriter();
    CreatorDocumentPdfWriter(const CreatorDocumentPdfWriter &) = delete;
    CreatorDocumentPdfWriter &operator=(const CreatorDocumentPdfWriter &) = delete;

    void addPage(const CreatorDocumentPdfPage &page, const QList<CreatorDocumentPdfShapedRun> &shaped);
    // The file's bytes; without pages it has one, empty.
    QByteArray finish();

private:
    struct Parts;
    std::unique_ptr<Parts> _parts;
};

} // namespace orvel
