#pragma once

#include "editor/pdf/creator_document_pdf_page.h"

#include <QList>

namespace orvel {

// The pages of an exported document in output order, as the editor's A4 layout placed them.
class CreatorDocumentPdfLayout {
public:
    explicit CreatorDocumentPdfLayout(QList<CreatorDocumentPdfPage> pages = {}) : _pages(std::move(pages)) {}

    const QList<CreatorDocumentPdfPage> &pages() const { return _pages; }
    // The text runs of every page, page by page.
    QList<CreatorDocumentPdfTextRun> textRuns() const;

    bool operator==(const CreatorDocumentPdfLayout &other) const = default;

private:
    QList<CreatorDocumentPdfPage> _pages;
};

} // namespace orvel
