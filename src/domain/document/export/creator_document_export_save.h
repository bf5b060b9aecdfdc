#pragma once

#include "domain/document/export/creator_document_export_column.h"
#include "domain/document/export/creator_document_export_format.h"

#include <QList>
#include <QString>
#include <exception>
#include <functional>

namespace orvel {

class SaveFileDialog;

// Once: whether a file was written (false when the user cancelled or the host refused), or what
// stopped the save.
using CreatorDocumentSaveDone = std::function<void(bool written, std::exception_ptr failure)>;
// How the export dialog has a text or Markdown export saved, and a PDF rendered and saved.
using CreatorDocumentTextSaveAction = std::function<void(const QString &text, CreatorDocumentExportFormat format,
                                                         const QString &fileName, CreatorDocumentSaveDone done)>;
// The PDF action is given the document's title for the file's own metadata.
using CreatorDocumentPdfSaveAction =
    std::function<void(const QList<CreatorDocumentExportColumn> &columns, const QString &title,
                       const QString &fileName, CreatorDocumentSaveDone done)>;

// The standard text save action: `text` as UTF-8 without a byte-order mark, offered under
// `fileName` in the save dialog titled "Belgeyi dışa aktar". The format changes nothing that is
// written; it is there so that the function is a text save action.
void saveCreatorDocumentExport(SaveFileDialog &dialog, const QString &text, CreatorDocumentExportFormat format,
                               const QString &fileName, CreatorDocumentSaveDone done);

// Offers `bytes` under `fileName` in the save dialog titled `title`; written when the user
// picked a place.
void saveCreatorDocumentFile(SaveFileDialog &dialog, const QString &title, const QByteArray &bytes,
                             const QString &fileName, CreatorDocumentSaveDone done);

} // namespace orvel
