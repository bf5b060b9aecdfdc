#pragma once

#include "domain/models/creator/templates/creator_template.h"

#include <QtGlobal>

namespace orvel {

class ProviderContainer;

// Appends a picked template to the idea's document through the creator commands: a
// one-column template to the end of column `activeColumn`, a wider one column by column,
// opening the columns the document lacks with the template's widths. The blocks and the
// column layout are stored with the versions read just before; throws the refusal (a
// StateError carrying the command's message) and then the document stays as it was.
void applyCreatorTemplateToIdea(const ProviderContainer &container, qint64 ideaId, const CreatorTemplate &picked,
                                int activeColumn = 0);

} // namespace orvel
