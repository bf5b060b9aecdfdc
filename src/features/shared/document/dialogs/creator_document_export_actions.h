#pragma once

#include "domain/document/export/creator_document_export_save.h"

#include <functional>
#include <utility>

class QObject;

namespace orvel {

class SaveFileDialog;
class WorkerPool;

// The standard save actions of the export dialog: text through `dialog`, and a PDF rendered on
// `workers` (dropped once `context` is gone) and then offered to `dialog`. Each writes only while
// `available` holds, asked again after the PDF was rendered; otherwise it ends as not written.
// `dialog` and `workers` must outlive the actions.
std::pair<CreatorDocumentTextSaveAction, CreatorDocumentPdfSaveAction>
creatorDocumentExportActions(SaveFileDialog &dialog, WorkerPool &workers, QObject *context,
                             std::function<bool()> available);

} // namespace orvel
