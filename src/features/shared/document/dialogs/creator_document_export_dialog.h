#pragma once

#include "domain/document/export/creator_document_export_column.h"
#include "domain/document/export/creator_document_export_save.h"

#include <QList>
#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace orvel {

// What the host of the export dialog hands it: every column of the open document as it is on
// screen now, the document's title for the file name, and how to save.
struct CreatorDocumentExportDialogConfig {
    QList<CreatorDocumentExportColumn> columns;
    QString documentTitle;
    CreatorDocumentTextSaveAction saveText;
    CreatorDocumentPdfSaveAction savePdf;
};

// Opens the export dialog ("creator-document-export-dialog", "Belgeyi dışa aktar") over the
// window of `context`: the scope ("creator-export-scope": all columns or one), the file format
// ("creator-export-format": Markdown, plain text or PDF) with its description, the fixed note,
// the error line ("creator-export-error") and, while a save runs, a progress bar
// ("creator-export-progress"); "Vazgeç" ("creator-export-cancel") and "Dosyaya kaydet"
// ("creator-export-save"). While a save runs nothing can be chosen and the dialog cannot be
// dismissed. A save that wrote a file closes it; a cancelled or refused one leaves it open; a
// failed one shows why. `onResult` gets true once a file was written, false when the dialog
// ended without one.
QDialog *showCreatorDocumentExportDialog(QWidget *context, CreatorDocumentExportDialogConfig config,
                                         std::function<void(bool written)> onResult);

} // namespace orvel
