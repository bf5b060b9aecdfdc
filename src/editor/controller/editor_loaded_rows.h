#pragma once

#include "editor/controller/editor_row.h"
#include "domain/models/creator/creator_idea_document_block.h"
#include "domain/models/creator/creator_idea_task.h"

#include <QList>

namespace orvel {

// Rows of a stored column, local keys 1, 2, ... in order; not yet validated as a list.
// Each block's table is checked first, then its title made single-line and its format
// checked against it.
EditorRowList editorRowsFromBlocks(const QList<CreatorIdeaDocumentBlock> &blocks);
// The tasks of one idea in document order (parents before children, siblings in their
// stored order); ArgumentError for a broken hierarchy, FormatError for a bad block.
EditorRowList editorRowsFromTasks(const QList<CreatorIdeaTask> &tasks);

} // namespace orvel
