#pragma once

#include "editor/pdf/creator_document_pdf_text_run.h"
#include "editor/pdf/creator_document_pdf_vector_line.h"
#include "editor/pdf/creator_document_pdf_vector_rect.h"

#include <QList>

namespace orvel {

// What one PDF page shows: its rectangles are drawn first, then its lines, then its text, each
// in the order given.
class CreatorDocumentPdfPage {
public:
    CreatorDocumentPdfPage() = default;
    CreatorDocumentPdfPage(QList<CreatorDocumentPdfTextRun> textRuns, QList<CreatorDocumentPdfVectorLine> lines,
                           QList<CreatorDocumentPdfVectorRect> rectangles)
        : _textRuns(std::move(textRuns)), _lines(std::move(lines)), _rectangles(std::move(rectangles))
    {
    }

    const QList<CreatorDocumentPdfTextRun> &textRuns() const { return _textRuns; }
    const QList<CreatorDocumentPdfVectorLine> &lines() const { return _lines; }
    const QList<CreatorDocumentPdfVectorRect> &rectangles() const { return _rectangles; }

    bool operator==(const CreatorDocumentPdfPage &other) const = default;

private:
    QList<CreatorDocumentPdfTextRun> _textRuns;
    QList<CreatorDocumentPdfVectorLine> _lines;
    QList<CreatorDocumentPdfVectorRect> _rectangles;
};

} // namespace orvel
