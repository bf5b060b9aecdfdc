/*
 * Prepares a find-and-replace over several columns in two phases: preview checks the texts and
 * columns and has each controller prepare its own replacement, and apply later hands all the
 * prepared replacements over in one call. Counts and prepared replacements go into two lists
 * filled by the same loop, so entry n of both belongs to the same column. The totals read the
 * counts, while isCurrent and apply read the prepared replacements. Preparation is tied to the
 * controller's revision at preview time, so isCurrent can be asked before applying.
 */
#include "features/shared/document/dialogs/creator_document_replace_plan.h"

#include "core/errors/errors.h"

#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

bool usable(const QString &text) { return isEditorSearchSingleLine(text) && isEditorSearchTextValid(text); }

} // namespace

CreatorDocumentReplacePlan CreatorDocumentReplacePlan::preview(const QList<CreatorOverviewColumn> &columns,
                                                               bool caseSensitive, std::optional<int> columnIndex,
                                                               const QString &query, const QString &replacement)
{
    // Only the query is tested for emptiness; the replacement just has to be a usable text.
    if (query.isEmpty() || !usable(query) || !usable(replacement))
        throw FormatError(u"Aranan metin boş olamaz. Arama ve yeni metin tek satırlı, geçerli metin olmalı."_s);
    QList<CreatorOverviewColumn> searched;
    for (const CreatorOverviewColumn &column : columns)
        if (!columnIndex || column.index == *columnIndex)
            searched.push_back(column);
    // Ordering by index makes previews and replacements follow the column order whatever order the
    // caller passed.
    std::stable_sort(searched.begin(), searched.end(),
                     [](const CreatorOverviewColumn &a, const CreatorOverviewColumn &b) { return a.index < b.index; });
    QSet<int> indexes;
    QSet<const EditorDocumentController *> controllers;
    for (const CreatorOverviewColumn &column : searched) {
        indexes.insert(column.index);
        controllers.insert(column.controller);
    }
    // A set drops duplicates, so indexes 0, 1, 1 leave a set of 2 against a list of 3 and are
    // refused. After the sort the first index is the smallest, so testing it alone covers negative
    // ones. Null controllers must be caught here because the loop below dereferences them.
    if (searched.isEmpty() || indexes.size() != searched.size() || controllers.size() != searched.size() ||
        searched.front().index < 0 || controllers.contains(nullptr))
        throw FormatError(u"Belge sütunları değişti. Pencereyi yeniden açın."_s);

    CreatorDocumentReplacePlan plan;
    plan._query = query;
    plan._replacement = replacement;
    plan._scopeLabel = creatorOverviewScopeLabel(columnIndex, int(searched.size()));
    for (const CreatorOverviewColumn &column : searched) {
        EditorDocumentController &controller = *column.controller;
        const QList<EditorContentMatch> matches = controller.findContentMatches(query, caseSensitive);
        std::optional<EditorPreparedTextReplacement> prepared =
            controller.prepareContentMatchesReplacement(matches, replacement, controller.revision());
        // One refusing column ends the whole preview: the exception drops the local plan with the
        // columns already prepared, and no text has been changed yet.
        if (!prepared)
            throw FormatError(u"Önce yazmakta olduğunuz kelimeyi tamamlayın."_s);
        // The count has to be read before the next line moves the prepared replacement away.
        plan._columns.push_back({column.index, int(matches.size()), prepared->replacementCount()});
        plan._replacements.push_back(std::move(*prepared));
    }
    return plan;
}

int CreatorDocumentReplacePlan::totalMatches() const
{
    int total = 0;
    for (const CreatorDocumentReplaceColumnPreview &column : _columns)
        total += column.matchCount;
    return total;
}

int CreatorDocumentReplacePlan::changedMatches() const
{
    int total = 0;
    for (const CreatorDocumentReplaceColumnPreview &column : _columns)
        total += column.changedCount;
    return total;
}

int CreatorDocumentReplacePlan::affectedColumnCount() const
{
    return int(std::count_if(_columns.begin(), _columns.end(),
                             [](const CreatorDocumentReplaceColumnPreview &column) { return column.changedCount > 0; }));
}

bool CreatorDocumentReplacePlan::isCurrent() const
{
    return std::all_of(_replacements.begin(), _replacements.end(),
                       [](const EditorPreparedTextReplacement &replacement) { return replacement.isCurrent(); });
}

int CreatorDocumentReplacePlan::apply() const
{
    return EditorDocumentController::applyPreparedTextReplacements(_replacements);
}

} // namespace orvel
