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

namespace {

char32_t foldCaseTurkish(char32_t c)
{
    if (c == 0x0130)
        return U'i';
    if (c == U'I')
        return 0x0131;
    // A character whose fold would take another number of UTF-16 units stays as it is, so that
    // offsets into the folded text are offsets into the text itself.
    const char32_t folded = QChar::toCaseFolded(c);
    return QChar::requiresSurrogates(folded) == QChar::requiresSurrogates(c) ? folded : c;
}

// The text with every character case-folded in place, of the same length; an unpaired
// surrogate stays as it is.
QString foldedForSearch(const QString &text)
{
    QString folded;
    folded.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t c = foldCaseTurkish(QChar::surrogateToUcs4(unit, text[++i]));
            folded.append(QChar(QChar::highSurrogate(c)));
            folded.append(QChar(QChar::lowSurrogate(c)));
        } else {
            folded.append(QChar(foldCaseTurkish(unit.unicode())));
        }
    }
    return folded;
}

} // namespace

QList<EditorTextMatch> findEditorTextMatches(const QString &text, const QString &query, bool caseSensitive)
{
    QList<EditorTextMatch> matches;
    if (query.isEmpty() || !isEditorSearchSingleLine(query) || !isEditorSearchTextValid(query))
        return matches;
    // Without case the dotted and the dotless i stay two letters, as in Turkish: İ pairs with i
    // and I with ı; every other character folds by Unicode's simple case folding.
    const QString searched = caseSensitive ? text : foldedForSearch(text);
    const QString sought = caseSensitive ? query : foldedForSearch(query);
    const int length = static_cast<int>(query.size());
    qsizetype from = 0;
    while (from <= searched.size()) {
        const qsizetype found = searched.indexOf(sought, from);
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
