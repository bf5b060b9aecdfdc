#pragma once

#include "domain/models/note_link.h"

#include <QString>
#include <optional>

class QWidget;

namespace orvel {

class ProviderContainer;

// Pages that one screen family shows for a record of another. Each is defined by the family that
// owns the page, so the family that shows the record needs only this header.

// The "İlgili notlar" button of a record's page (defined by the notes): it opens the live notes
// linked to the category or content idea of `localId`, disabled while the record has no id or the
// notes are not bound. The container must outlive the button.
QWidget *newRelatedNotesAction(const ProviderContainer &container, NoteLinkKind kind, std::optional<qint64> localId,
                               const QString &title, QWidget *parent = nullptr);

// Opens the time entries of the loaded category `categoryId` from `context` (defined by the
// categories); false when the category is not among the loaded ones.
bool openLinkedCategoryPage(QWidget *context, const ProviderContainer &container, qint64 categoryId);

} // namespace orvel
