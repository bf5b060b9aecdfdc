/*
 * Splits a template's flat block list into columns by the counts in its layout, and prepares
 * blocks and column widths for use in a document. The grouping function tolerates counts that do
 * not fit the list, while the import function takes them from a constructed template, where the
 * sum has been checked. Inputs are left untouched; results are new lists or a new template.
 */
#include "domain/models/creator/templates/creator_template_columns.h"

#include <algorithm>
#include <cmath>

namespace orvel {

QList<QList<CreatorIdeaDocumentBlock>> creatorTemplateColumnGroups(const QList<CreatorIdeaDocumentBlock> &blocks,
                                                                   const CreatorTemplateLayout &layout)
{
    QList<QList<CreatorIdeaDocumentBlock>> groups;
    qsizetype start = 0;
    // With five blocks and counts 2 and 9, the second count is cut to the three blocks left. A
    // negative count gives an empty column.
    for (const qint64 count : layout.blockCounts()) {
        // Taken from what is left, so a huge count cannot wrap the sum around.
        const qsizetype end = start + std::clamp<qint64>(count, 0, blocks.size() - start);
        groups.append(blocks.mid(start, end - start));
        start = end;
    }
    // Blocks beyond the counts join the last column: five blocks with counts 2 and 1 become groups
    // of 2 and 3. A layout without counts gives no groups at all.
    if (start < blocks.size() && !groups.isEmpty())
        groups.last().append(blocks.mid(start));
    return groups;
}

QList<CreatorIdeaDocumentBlock> creatorBlocksWithoutIds(const QList<CreatorIdeaDocumentBlock> &blocks)
{
    QList<CreatorIdeaDocumentBlock> copies = blocks;
    for (CreatorIdeaDocumentBlock &block : copies)
        block.id.reset();
    return copies;
}

CreatorTemplate freshCreatorTemplate(const CreatorTemplate &source, const Instant &now)
{
    QList<CreatorIdeaDocumentBlock> blocks;
    blocks.reserve(source.blocks().size());
    for (qsizetype index = 0; index < source.blocks().size(); ++index) {
        CreatorIdeaDocumentBlock block = source.blocks().at(index);
        block.id.reset();
        block.isCompleted = false;
        block.plannedDate.reset();
        // One microsecond apart, so creation times are distinct and follow list order: the third
        // block gets now plus 2 µs.
        block.createdAt = now.addMicroseconds(index);
        blocks.append(std::move(block));
    }
    // The number of blocks is unchanged, so the kept layout still passes the constructor's sum
    // check.
    return source.copyWith({.blocks = std::move(blocks)});
}

QList<QList<CreatorIdeaDocumentBlock>> creatorTemplateImportColumns(const CreatorTemplate &source, int documentCount,
                                                                    int activeColumn)
{
    const CreatorTemplateLayout &layout = source.layout();
    // A single-column template goes whole into the active column, and the other columns stay
    // empty. With three document columns and activeColumn 7, the blocks land at index 2. At least
    // one column is made, which keeps the clamp's bounds in order.
    if (layout.count() == 1) {
        QList<QList<CreatorIdeaDocumentBlock>> columns(std::max(documentCount, 1));
        columns[std::clamp(activeColumn, 0, int(columns.size()) - 1)] = source.blocks();
        return columns;
    }
    QList<QList<CreatorIdeaDocumentBlock>> columns(layout.count());
    qsizetype start = 0;
    for (qsizetype column = 0; column < layout.count(); ++column) {
        const qint64 count = layout.blockCounts().at(column);
        columns[column] = source.blocks().mid(start, count);
        start += count;
    }
    return columns;
}

QList<double> creatorLayoutColumnWeights(const std::optional<Json> &layout, int count)
{
    // Columns start at width 1.0 and only usable entries replace it: stored widths 2, -1 and "x"
    // with count 4 give 2, 1, 1, 1. Surplus entries are ignored.
    QList<double> weights(count, 1.0);
    if (!layout || !layout->is_object() || !layout->contains("weights") || !(*layout)["weights"].is_array())
        return weights;
    // Each stored width stands on its own: one bad or missing entry does not cost the others.
    const Json &stored = (*layout)["weights"];
    for (int index = 0; index < count && index < int(stored.size()); ++index) {
        const Json &weight = stored[std::size_t(index)];
        if (weight.is_number() && std::isfinite(weight.get<double>()) && weight.get<double>() > 0)
            weights[index] = weight.get<double>();
    }
    return weights;
}

QList<double> creatorTemplateImportWeights(const QList<double> &documentWeights, const CreatorTemplateLayout &layout)
{
    if (layout.count() == 1)
        return documentWeights;
    // The document's own widths win, and the template supplies only the columns beyond them: with
    // two document widths and three template columns, just the third comes from the layout. Extra
    // document columns keep their widths.
    QList<double> weights = documentWeights;
    for (qsizetype column = weights.size(); column < layout.count(); ++column)
        weights.append(layout.weights().at(column));
    return weights;
}

} // namespace orvel
