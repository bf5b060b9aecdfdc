#pragma once

#include "domain/document/export/creator_document_export_column.h"
#include "editor/pdf/creator_document_pdf_layout.h"

#include <QList>
#include <functional>

namespace orvel {

class WorkerPool;

// The pages of an export as the editor's A4 view shows them: each column, in index order, laid
// out by the editor's own paged layout on pages of its own (folded sections included), and
// projected into text runs, lines and rectangles in page coordinates: every line break, page
// break, indent, list marker, to-do box, quote bar and table grid where the editor put it.
//
// What it cannot reproduce faithfully it refuses instead of approximating, and the whole
// projection fails: PdfUnsupportedContentError (Turkish, for the user) for right-to-left text
// and for text the measurement splits into several boxes on one line; StateError (English)
// when the editor's geometry breaks an invariant: unfinished line measurement, a table row
// missing from the plan, a run or cell outside the page body beyond 1.25 px, a cell whose
// lines differ from the table's measured lines. The layout's own failures pass through.
//
// Each column's rows are measured on the calling thread and on up to `helpers` threads of
// `helperPool`, each thread shaping its own rows' text; the calling thread then places them
// and breaks the pages in order, and the rows are projected onto those pages side by side
// again. A long column is laid out in stages of its first blocks (creatorDocumentPdfLayoutStages),
// each stage measuring only the rows it adds, and the pages a stage completes are projected
// before the next stage is measured. The result is the very one a projection on one thread
// gives, and a failure the one the first failing row in document order gives, a failure of the
// layout before a refused row. Runs on any thread once the document font
// is registered (ensureEditorDocumentFontsLoaded, on the UI thread).
CreatorDocumentPdfLayout projectCreatorDocumentPdfLayout(const QList<CreatorDocumentExportColumn> &columns,
                                                         WorkerPool *helperPool = nullptr, int helpers = 0);

// Takes each page of a projection once it is complete: its index in output order and what it
// shows. Called on any of the projection's threads, on several at once, in no set order of
// pages; it must not throw.
using CreatorDocumentPdfPageSink = std::function<void(qsizetype index, CreatorDocumentPdfPage page)>;

// projectCreatorDocumentPdfLayout's pages handed to `sink` as soon as each is complete, while
// the rows of later pages are still being projected; the page count is returned. A failure
// is the projection's, and pages after the first failing row are never handed over.
qsizetype streamCreatorDocumentPdfPages(const QList<CreatorDocumentExportColumn> &columns, WorkerPool *helperPool,
                                        int helpers, const CreatorDocumentPdfPageSink &sink);

// The helpers a PDF export takes beside its own thread to project and shape: one per other core.
int creatorDocumentPdfHelpers();

// How many of a column's first blocks a projection with helpers lays out at each stage, the last
// stage all `blocks`: a long column's first pages are handed over from a layout of its first
// blocks before the rest is measured. A short column has one stage.
QList<int> creatorDocumentPdfLayoutStages(int blocks);

} // namespace orvel
