#include "editor/controller/editor_text_algorithms.h"

#include <QTextBoundaryFinder>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {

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
    const qsizetype limit = std::max<qsizetype>(0, std::min(a.size(), b.size()) - prefixLength);
    const QChar *left = a.constData() + a.size();
    const QChar *right = b.constData() + b.size();
    qsizetype length = 0;
    while (length < limit && left[-length - 1] == right[-length - 1])
        ++length;
    return static_cast<int>(length);
}

int mappedOffset(int offset, const QList<int> &table)
{
    if (table.isEmpty())
        return 0;
    return table.at(std::clamp<qsizetype>(offset, 0, table.size() - 1));
}

QString normalizeLineEndings(const QString &text)
{
    if (!text.contains(u'\r'))
        return text;
    QString result = text;
    result.replace(u"\r\n"_s, u"\n"_s);
    result.replace(u'\r', u'\n');
    return result;
}

QString singleLineText(const QString &text)
{
    if (!text.contains(u'\r') && !text.contains(u'\n'))
        return text;
    QString result = text;
    result.replace(u"\r\n"_s, u" "_s);
    result.replace(u'\r', u' ');
    result.replace(u'\n', u' ');
    return result;
}

QList<int> graphemeBoundaries(const QString &text)
{
    QList<int> boundaries{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary())
        boundaries.append(static_cast<int>(next));
    if (boundaries.last() != text.size())
        boundaries.append(static_cast<int>(text.size()));
    return boundaries;
}

} // namespace orvel
