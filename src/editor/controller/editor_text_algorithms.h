#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace orvel {

// The number of leading code units equal in both texts.
int commonPrefixLength(const QString &a, const QString &b);
// The number of trailing code units equal in both texts, never reaching into the
// first `prefixLength` units of either.
int commonSuffixLength(const QString &a, const QString &b, int prefixLength);
// `text` with [start, end) replaced by `inserted`, built in one pass: a keystroke in a
// long column copies its text once, not once per piece.
QString replacedText(QStringView text, int start, int end, QStringView inserted);
// The same text, written into `buffer` when nothing else holds it (and `text` is not in it):
// a long column's keystroke then reuses memory it has touched before instead of taking a
// fresh block of the column's size and giving one back. Else built as above.
QString replacedTextInto(QString buffer, QStringView text, int start, int end, QStringView inserted);
// The entry of `table` at `offset`, clamped to the table; 0 for an empty table.
int mappedOffset(int offset, const QList<int> &table);
// Every "\r\n" and every other "\r" becomes "\n".
QString normalizeLineEndings(const QString &text);
// Every "\r\n", "\r" and "\n" becomes one blank.
QString singleLineText(const QString &text);
// 0, then the end of each extended grapheme cluster in order: the last entry is the text's
// length; an empty text gives just 0.
QList<int> graphemeBoundaries(const QString &text);
// Where a caret move by word from `offset` stops, given the text's grapheme boundaries:
// forward past the rest of the word (or run of punctuation) and the blanks after it,
// backward past the blanks before the offset and the word or punctuation before them.
// Letters, digits and marks make words, and so does an apostrophe or hyphen between two
// of them.
int nextWordStop(const QString &text, const QList<int> &boundaries, int offset);
int previousWordStop(const QString &text, const QList<int> &boundaries, int offset);

} // namespace orvel
