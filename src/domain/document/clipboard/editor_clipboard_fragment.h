#pragma once

#include "domain/document/clipboard/editor_clipboard_row.h"

#include <QList>
#include <QString>

namespace orvel {

struct EditorClipboardFragmentBoundaries {
    // False when the first row is only the tail of its line.
    bool startsAtLineStart = true;
    // False when the last row is only the head of its line.
    bool endsAtLineEnd = true;
};

// What the editor copies, cuts and pastes: a run of rows taken from a selection, and whether
// it begins and ends at line boundaries.
class EditorClipboardFragment {
public:
    static constexpr qsizetype kMaxRows = 50000;

    // FormatError "Pano satır sayısı sınırı aşıldı." past the row limit, "Pano tablosu tam
    // blok olmalı." for a table on a partial first or last row.
    explicit EditorClipboardFragment(QList<EditorClipboardRow> rows, EditorClipboardFragmentBoundaries boundaries = {});

    const QList<EditorClipboardRow> &rows() const { return _rows; }
    bool startsAtLineStart() const { return _boundaries.startsAtLineStart; }
    bool endsAtLineEnd() const { return _boundaries.endsAtLineEnd; }

    // One plain paragraph per line; CR LF and CR count as line breaks.
    static EditorClipboardFragment fromPlainText(const QString &text);
    // FormatError "Pano satır sayısı sınırı aşıldı." when `text` read as lines, as
    // `fromPlainText` reads it, holds more rows than a fragment may.
    static void requireRowLimit(QStringView text);

    // The titles, and the tables as tab-separated text, one piece per row.
    QString text() const;
    // With `markdown`, quotes, indentation, list and to-do markers as a Markdown-like text.
    QString toPlainText(bool markdown) const;
    bool hasTables() const;
    bool hasFormatting() const;

    bool operator==(const EditorClipboardFragment &other) const;

private:
    QString markdownText() const;

    QList<EditorClipboardRow> _rows;
    EditorClipboardFragmentBoundaries _boundaries;
};

size_t qHash(const EditorClipboardFragment &fragment, size_t seed = 0);

} // namespace orvel
