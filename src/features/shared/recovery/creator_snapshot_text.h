#pragma once

#include "core/utils/instant.h"
#include "domain/document/document_revision_block.h"
#include "domain/document/document_revision_column.h"
#include "domain/document/document_text_format.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace orvel {

// One stretch of a block's text over which the marks and the inline style do not change.
struct SnapshotTextPiece {
    QString text;
    int marks = 0; // bit set of DocumentTextMark
    DocumentInlineStyle style;

    bool operator==(const SnapshotTextPiece &other) const = default;
};

// The pieces of `text` cut at every mark run and style run boundary; an empty text gives one
// zero-width space, so an empty block still takes a line.
QList<SnapshotTextPiece> snapshotTextPieces(const QString &text, const DocumentTextFormat &format);
// The pieces as rich text for a label, over `linkColor` for links without a colour of their
// own. Links are drawn, never made clickable. `bold` sets every piece bold (header cells).
QString snapshotPiecesHtml(const QList<SnapshotTextPiece> &pieces, const QColor &linkColor, bool bold = false);

// Block index to its number for the column's numbered-list paragraphs: counters per depth,
// reset by any block at the same depth that is not a numbered paragraph and by shallower ones.
QHash<int, int> snapshotListOrdinals(const DocumentRevisionColumn &column);
// The column's share of a side-by-side row: weight clamped to 0.1..10, times 100, rounded.
int snapshotColumnFlex(double weight);
// The labels under a block ("Başlık 2 · Girinti 3 · ..."); empty when none applies.
QString snapshotBlockMetadata(const DocumentRevisionBlock &block);
// A day as the recovery dialogs write it, in the locale's medium form ("5 Mar 2024").
QString snapshotMediumDate(const QDate &day);
// The instant's local day in medium form and its 24-hour time ("5 Mar 2024 · 09:30").
QString snapshotDateTime(const Instant &instant);
// The instant's local day in compact form and its 24-hour time ("05.03.2024 · 09:30").
QString snapshotCompactDateTime(const Instant &instant);
// The stored title when its trimmed form is not empty, else "Adsız belge".
QString snapshotTitleText(const QString &title);

} // namespace orvel
