#include "editor/search/editor_text_search.h"

#include "domain/document/document_text_format.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace orvel {

size_t qHash(const EditorTextMatch &match, size_t seed) { return qHashMulti(seed, match.start, match.end); }

QString toString(const EditorTextMatch &match)
{
    return u"EditorTextMatch(%1, %2)"_s.arg(match.start).arg(match.end);
}

bool isEditorSearchTextValid(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

bool isEditorSearchSingleLine(QStringView text)
{
    for (const QChar c : text)
        if (c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029))
            return false;
    return true;
}

QList<EditorTextMatch> findEditorTextMatches(const QString &text, const QString &query, bool caseSensitive)
{
    QList<EditorTextMatch> matches;
    if (query.isEmpty() || !isEditorSearchSingleLine(query) || !isEditorSearchTextValid(query))
        return matches;
    const Qt::CaseSensitivity sensitivity = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int length = static_cast<int>(query.size());
    qsizetype from = 0;
    while (from <= text.size()) {
        const qsizetype found = text.indexOf(query, from, sensitivity);
        if (found < 0)
            break;
        const int start = static_cast<int>(found);
        const int end = start + length;
        if (DocumentTextFormat::isTextBoundary(text, start) && DocumentTextFormat::isTextBoundary(text, end))
            matches.push_back({start, end});
        from = end;
    }
    return matches;
}

} // namespace orvel
