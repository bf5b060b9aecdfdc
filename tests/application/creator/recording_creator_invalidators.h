/*
 * Turns refresh requests into text entries that tests can compare as a list. One object implements
 * both invalidator interfaces and appends to a single list, so order is kept even across the two.
 */
#pragma once

#include "application/creator/creator_command_invalidator.h"
#include "application/creator/creator_production_stage_command_invalidator.h"

#include <QString>
#include <QStringList>

namespace orvel::testing {

// Writes every invalidation down in order: "data", "data#7", "history", "document#7", "metadata#7".
class RecordingCreatorInvalidator : public CreatorCommandInvalidator,
                                    public CreatorProductionStageCommandInvalidator {
public:
    // An absent id gives plain "data", while 7 gives "data#7", which keeps a general refresh
    // distinct from one for a single idea.
    void invalidateCreatorData(std::optional<qint64> ideaId) override
    {
        calls << (ideaId ? QStringLiteral("data#") + QString::number(*ideaId) : QStringLiteral("data"));
    }
    void invalidateCreatorTimeHistory() override { calls << QStringLiteral("history"); }
    void invalidateCreatorDocument(qint64 ideaId) override
    {
        calls << QStringLiteral("document#") + QString::number(ideaId);
    }
    void invalidateCreatorIdeaMetadata(qint64 ideaId) override
    {
        calls << QStringLiteral("metadata#") + QString::number(ideaId);
    }

    QStringList calls;
};

} // namespace orvel::testing
