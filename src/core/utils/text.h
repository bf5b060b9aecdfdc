#pragma once

#include <QAnyStringView>
#include <QByteArrayView>
#include <QChar>
#include <QString>

namespace orvel {

// ECMAScript \s: white space and line terminators, including U+FEFF and the Zs category.
bool isEcmaWhitespace(char16_t unit);
// ECMAScript \d: the ASCII digits only.
inline bool isEcmaDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

// Removes ECMAScript white space at both ends.
QString trimEcma(const QString &text);
// Unicode White_Space or U+FEFF: what the general trim of a text removes. It differs
// from the ECMAScript set only by U+0085 (next line).
inline bool isUnicodeWhiteSpace(char16_t unit) { return unit == 0x0085 || isEcmaWhitespace(unit); }
// Removes Unicode White_Space characters and U+FEFF at both ends.
QString trimUnicode(const QString &text);
// Trims and collapses every inner run of ECMAScript white space to one blank.
QString collapseWhitespace(const QString &text);
// Whether the text is empty after trimming.
inline bool isBlank(const QString &text) { return trimEcma(text).isEmpty(); }

// The text with every UTF-16 surrogate that is not half of a pair replaced by U+FFFD, so no
// encoder can join it with the character beside it; well-formed text comes back as it is.
QString replaceLoneSurrogates(const QString &text);

// What a surrogate that is not half of a pair becomes in UTF-8: QString::toUtf8 writes '?',
// an encoder of repaired text U+FFFD.
enum class LoneSurrogateInUtf8 : qsizetype { questionMark = 1, replacementCharacter = 3 };
// The bytes of the text in UTF-8, counted without encoding it.
qsizetype utf8Length(QStringView text, LoneSurrogateInUtf8 loneSurrogate);
// The text in UTF-8 with every lone surrogate as U+FFFD, what replaceLoneSurrogates(text)
// encodes to, written over `out` in one pass; `out` keeps its room for the next text.
void writeRepairedUtf8(QStringView text, QByteArray &out);

// UTF-8 as text, every character kept: QString::fromUtf8 takes a leading U+FEFF for a byte
// order mark and drops it, though in a stored or sent text it is a character the user gave.
QString textFromUtf8(QByteArrayView utf8);
// A view's text as a QString, a UTF-8 one read as textFromUtf8 reads it.
QString textOf(QAnyStringView text);

// Turkish case folding for search and comparison: İ→i, I→ı, then lower case.
QString foldTurkish(const QString &text);

// Escapes LIKE wildcards (%, _) and the escape character itself with a backslash;
// use with "ESCAPE '\'".
QString escapeLike(const QString &text);

// Rounds to the nearest integer, halves away from zero.
qint64 roundHalfAwayFromZero(double value);

} // namespace orvel
