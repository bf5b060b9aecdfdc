#pragma once

#include "editor/search/editor_text_search.h"

namespace orvel {

class EditorDocumentController;

// The index of the row a match was found in, while the match still stands as it was
// found: its row, table and cell exist, the searched text is unchanged and the range lies
// on its boundaries; -1 otherwise.
int editorContentMatchRow(const EditorDocumentController &controller, const EditorContentMatch &match);

// Whether `candidate` lies after the text that replaced `replaced` (of
// `replacementLength` code units): rows in document order, within a row its text before
// its table, the cells row by row, cell by cell. A row gone from the document comes first.
bool isAfterReplacedContent(const EditorDocumentController &controller, const EditorContentMatch &candidate,
                            const EditorContentMatch &replaced, int replacementLength);

} // namespace orvel
