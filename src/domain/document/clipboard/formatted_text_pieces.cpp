/*
 * Splits a text into stretches of constant formatting by collecting every run edge in a sorted set
 * and pairing neighbouring edges. Two indexes move forward through the mark runs and the style
 * runs alongside the cuts.
 */
#include "domain/document/clipboard/formatted_text_pieces.h"

#include <set>

namespace orvel {

QList<FormattedTextPiece> formattedTextPieces(const QString &text, const DocumentTextFormat &format)
{
    std::set<int> cuts{0, static_cast<int>(text.size())};
    for (const DocumentTextRun &run : format.runs())
        cuts.insert({run.start, run.end});
    for (const DocumentStyleRun &run : format.style().runs())
        cuts.insert({run.start, run.end});
    // Both run lists are sorted and do not overlap, so one pass over each finds the cover.
    const QList<DocumentTextRun> &markRuns = format.runs();
    const QList<DocumentStyleRun> &styleRuns = format.style().runs();
    qsizetype markIndex = 0;
    qsizetype styleIndex = 0;
    QList<FormattedTextPiece> pieces;
    // With length 6, marks over 0 to 4 and a style over 2 to 6, the cuts 0, 2, 4, 6 give a marked
    // piece, one with both, and a styled one. An empty text leaves the single cut 0 and no pair.
    for (auto cut = cuts.begin(); std::next(cut) != cuts.end(); ++cut) {
        const int start = *cut;
        const int end = *std::next(cut);
        if (start >= end)
            continue;
        while (markIndex < markRuns.size() && markRuns[markIndex].end <= start)
            ++markIndex;
        while (styleIndex < styleRuns.size() && styleRuns[styleIndex].end <= start)
            ++styleIndex;
        FormattedTextPiece piece{start, end, 0, {}};
        if (markIndex < markRuns.size() && markRuns[markIndex].start <= start && end <= markRuns[markIndex].end)
            piece.marks = markRuns[markIndex].marks;
        if (styleIndex < styleRuns.size() && styleRuns[styleIndex].start <= start && end <= styleRuns[styleIndex].end)
            piece.style = styleRuns[styleIndex].style;
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

} // namespace orvel
