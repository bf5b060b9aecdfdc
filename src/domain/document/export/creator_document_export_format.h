#pragma once

namespace orvel {

// The text forms a document is exported in.
enum class CreatorDocumentExportFormat { text, markdown };

} // namespace orvel
