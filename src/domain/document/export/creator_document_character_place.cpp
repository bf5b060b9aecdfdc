/*
 * Searches block texts and table cells one grapheme cluster at a time and turns the first hit into
 * a place, stopping there. A helper scans one string, and the nested loops around it supply the
 * column, block and cell positions.
 */
#include "domain/document/export/creator_document_character_place.h"

#include <QTextBoundaryFinder>

namespace orvel {
namespace {

struct ClusterHit {
    qsizetype index = 0;
    QString cluster;
};

// The grapheme cluster of `text` that holds `codePoint`, counted from the start.
std::optional<ClusterHit> clusterHolding(const QString &text, char32_t codePoint)
{
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    qsizetype index = 0;
    for (qsizetype start = 0; start < text.size(); ++index) {
        qsizetype end = clusters.toNextBoundary();
        // A boundary that does not move past `start`, such as the -1 returned once none is left,
        // makes the rest of the text the last cluster, so `start` advances on every pass and the
        // loop ends.
        if (end <= start)
            end = text.size();
        const QString cluster = text.mid(start, end - start);
        // Comparing in UCS-4 joins surrogate pairs, so a code point above U+FFFF can match. A
        // combining mark is found inside its cluster: in "ae" followed by U+0301, a search for
        // U+0301 gives index 1.
        if (cluster.toUcs4().contains(codePoint))
            return ClusterHit{index, cluster};
        start = end;
    }
    return std::nullopt;
}

} // namespace

std::optional<CreatorDocumentCharacterPlace> findCreatorDocumentCharacter(const QList<CreatorDocumentExportColumn> &columns,
                                                                          char32_t codePoint)
{
    for (const CreatorDocumentExportColumn &column : columns) {
        const QList<CreatorIdeaDocumentBlock> &blocks = column.blocks();
        for (qsizetype block = 0; block < blocks.size(); ++block) {
            if (const std::optional<ClusterHit> hit = clusterHolding(blocks[block].title, codePoint))
                return CreatorDocumentCharacterPlace{column.index(), block, std::nullopt, hit->index, hit->cluster};
            if (!blocks[block].table)
                continue;
            const QList<DocumentTableRow> &rows = blocks[block].table->rows();
            for (qsizetype row = 0; row < rows.size(); ++row)
                for (qsizetype cell = 0; cell < rows[row].cells().size(); ++cell)
                    if (const std::optional<ClusterHit> hit = clusterHolding(rows[row].cells()[cell].text(), codePoint))
                        return CreatorDocumentCharacterPlace{column.index(), block,
                                                             CreatorDocumentCharacterPlace::TableCell{row, cell},
                                                             hit->index, hit->cluster};
        }
    }
    return std::nullopt;
}

} // namespace orvel
