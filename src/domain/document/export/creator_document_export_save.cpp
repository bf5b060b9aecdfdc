/*
 * Hands finished bytes to a save dialog and turns its answer into one written flag plus an
 * optional failure. The text export goes through the same byte save after UTF-8 encoding.
 */
#include "domain/document/export/creator_document_export_save.h"

#include "core/platform/save_file_dialog.h"

using namespace Qt::StringLiterals;

namespace orvel {

void saveCreatorDocumentFile(SaveFileDialog &dialog, const QString &title, const QByteArray &bytes,
                             const QString &fileName, CreatorDocumentSaveDone done)
{
    dialog.save(title, fileName, bytes,
                [done = std::move(done)](std::optional<QString> savedTo, std::exception_ptr failure) {
                    // Written needs both a path and no failure; a cancel arrives as false with a
                    // null failure.
                    done(!failure && savedTo.has_value(), failure);
                });
}

void saveCreatorDocumentExport(SaveFileDialog &dialog, const QString &text, CreatorDocumentExportFormat,
                               const QString &fileName, CreatorDocumentSaveDone done)
{
    // QString::toUtf8 writes no byte-order mark.
    saveCreatorDocumentFile(dialog, u"Belgeyi dışa aktar"_s, text.toUtf8(), fileName, std::move(done));
}

} // namespace orvel
