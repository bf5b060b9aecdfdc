/*
 * Compares and edits texts by UTF-16 offset, unifies line breaks and finds where a caret moving by
 * word stops. Word stops work on grapheme clusters: the caller passes the boundaries computed from
 * the same text, each cluster is classed as white space, word-like or other, and the search steps
 * over whole runs of a class. Its result is an entry of those boundaries, so the caret cannot land
 * inside a cluster.
 */
#include "editor/controller/editor_text_algorithms.h"

#include <QTextBoundaryFinder>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Finds the cluster that holds or starts at x: boundaries 0, 1, 3 and x = 2 give 1. At the text's
// end the result is one past the last cluster. The list must not be empty, or the clamp has no
// valid range.
int clusterIndexAt(const QList<int> &b, int x)
{
    const auto it = std::upper_bound(b.begin(), b.end(), x);
    const qsizetype index = (it - b.begin()) - 1;
    return static_cast<int>(std::clamp<qsizetype>(index, 0, b.size() - 1));
}

bool everyCodePoint(QStringView cluster, bool (*test)(char32_t))
{
    // Without this an empty cluster would pass every test.
    if (cluster.isEmpty())
        return false;
    // Decoding first lets a surrogate pair be tested as one character.
    for (const char32_t codePoint : cluster.toUcs4())
        if (!test(codePoint))
            return false;
    return true;
}

bool isWhitespaceCluster(QStringView cluster)
{
    return everyCodePoint(cluster, [](char32_t c) { return QChar::isSpace(c); });
}

bool isWordCluster(QStringView cluster)
{
    return everyCodePoint(cluster, [](char32_t c) { return QChar::isLetterOrNumber(c) || QChar::isMark(c); });
}

bool isConnectorCluster(QStringView cluster)
{
    // Exactly one code unit, so a connector that carries a combining mark does not count.
    static const QString connectors = u"'’‘-‐‑"_s;
    return cluster.size() == 1 && connectors.contains(cluster.front());
}

// The text's clusters and what kind each is, for word stops.
class Clusters {
public:
    Clusters(const QString &text, const QList<int> &boundaries) : _text(text), _b(boundaries) {}

    int count() const { return static_cast<int>(_b.size()) - 1; }
    QStringView at(int i) const { return QStringView(_text).mid(_b[i], _b[i + 1] - _b[i]); }
    bool isWhitespace(int i) const { return isWhitespaceCluster(at(i)); }
    bool isWordLike(int i) const
    {
        if (isWordCluster(at(i)))
            return true;
        // The apostrophe in "don't" joins the word, a leading or trailing one does not. The
        // neighbours must be real word clusters, not connectors, so the two hyphens in "a--b" join
        // nothing.
        return isConnectorCluster(at(i)) && i > 0 && i + 1 < count() && isWordCluster(at(i - 1)) &&
               isWordCluster(at(i + 1));
    }
    bool isOther(int i) const { return !isWhitespace(i) && !isWordLike(i); }

private:
    // Held by reference: the text and the boundaries must outlive this object.
    const QString &_text;
    const QList<int> &_b;
};

} // namespace

int commonPrefixLength(const QString &a, const QString &b)
{
    const qsizetype shorter = std::min(a.size(), b.size());
    const QChar *left = a.constData();
    const QChar *right = b.constData();
    qsizetype length = 0;
    while (length < shorter && left[length] == right[length])
        ++length;
    return static_cast<int>(length);
}

int commonSuffixLength(const QString &a, const QString &b, int prefixLength)
{
    // Keeps the suffix out of the prefix: "aa" and "aaa" with a prefix of 2 leave 0 units for it.
    const qsizetype limit = std::max<qsizetype>(0, std::min(a.size(), b.size()) - prefixLength);
    const QChar *left = a.constData() + a.size();
    const QChar *right = b.constData() + b.size();
    qsizetype length = 0;
    while (length < limit && left[-length - 1] == right[-length - 1])
        ++length;
    return static_cast<int>(length);
}

QString replacedText(QStringView text, int start, int end, QStringView inserted)
{
    QString result;
    result.reserve(text.size() - (end - start) + inserted.size());
    result.append(text.left(start)).append(inserted).append(text.mid(end));
    return result;
}

QString replacedTextInto(QString buffer, QStringView text, int start, int end, QStringView inserted)
{
    const QChar *const begin = buffer.constData();
    const bool viewsBuffer = text.data() >= begin && text.data() < begin + buffer.capacity();
    // Writing to a shared buffer would make Qt copy it first, and a `text` inside the buffer would
    // be overwritten while still being read.
    if (!buffer.isDetached() || viewsBuffer)
        return replacedText(text, start, end, inserted);
    // The same clamping as the views of `replacedText`.
    const QStringView head = text.left(start);
    const QStringView tail = text.mid(end);
    buffer.resize(head.size() + inserted.size() + tail.size());
    QChar *out = std::copy(head.begin(), head.end(), buffer.data());
    out = std::copy(inserted.begin(), inserted.end(), out);
    std::copy(tail.begin(), tail.end(), out);
    return buffer;
}

int mappedOffset(int offset, const QList<int> &table)
{
    if (table.isEmpty())
        return 0;
    // In a table of 3 entries, offset 7 gives the last one.
    return table.at(std::clamp<qsizetype>(offset, 0, table.size() - 1));
}

QString normalizeLineEndings(const QString &text)
{
    if (!text.contains(u'\r'))
        return text;
    QString result = text;
    // Pairs go first; otherwise one "\r\n" would turn into two line breaks.
    result.replace(u"\r\n"_s, u"\n"_s);
    result.replace(u'\r', u'\n');
    return result;
}

QString singleLineText(const QString &text)
{
    if (!text.contains(u'\r') && !text.contains(u'\n'))
        return text;
    QString result = text;
    // Pairs first here too, so that "a\r\nb" gets one blank, not two.
    result.replace(u"\r\n"_s, u" "_s);
    result.replace(u'\r', u' ');
    result.replace(u'\n', u' ');
    return result;
}

QList<int> graphemeBoundaries(const QString &text)
{
    QList<int> boundaries{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // The finder returns -1 when no boundary is left, which ends the loop.
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary())
        boundaries.append(static_cast<int>(next));
    if (boundaries.last() != text.size())
        boundaries.append(static_cast<int>(text.size()));
    return boundaries;
}

int previousWordStop(const QString &text, const QList<int> &b, int x)
{
    const Clusters clusters(text, b);
    int i = clusterIndexAt(b, x);
    while (i > 0 && clusters.isWhitespace(i - 1))
        --i;
    // In "foo, bar" offset 5 first steps back over the blank, then over the comma, and stops at 3;
    // from 3 it goes to 0.
    if (i > 0 && clusters.isWordLike(i - 1)) {
        while (i > 0 && clusters.isWordLike(i - 1))
            --i;
    } else {
        while (i > 0 && clusters.isOther(i - 1))
            --i;
    }
    return b[i];
}

int nextWordStop(const QString &text, const QList<int> &b, int x)
{
    const Clusters clusters(text, b);
    const int count = clusters.count();
    int i = clusterIndexAt(b, x);
    // In "foo, bar" offset 0 stops at 3, and 3 stops at 5. From a blank neither loop moves, and
    // just the blanks are passed.
    if (i < count && clusters.isWordLike(i)) {
        while (i < count && clusters.isWordLike(i))
            ++i;
    } else {
        while (i < count && clusters.isOther(i))
            ++i;
    }
    while (i < count && clusters.isWhitespace(i))
        ++i;
    // `i` may equal the cluster count here, which is still a valid index: the last boundary, the
    // text's end.
    return b[i];
}

} // namespace orvel
