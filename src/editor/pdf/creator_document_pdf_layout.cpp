/*
 * Flattens the pages' text runs into one new list; without pages it is empty.
 */
#include "editor/pdf/creator_document_pdf_layout.h"

namespace orvel {

QList<CreatorDocumentPdfTextRun> CreatorDocumentPdfLayout::textRuns() const
{
    QList<CreatorDocumentPdfTextRun> runs;
    for (const CreatorDocumentPdfPage &page : _pages)
        runs += page.textRuns();
    return runs;
}

} // namespace orvel
