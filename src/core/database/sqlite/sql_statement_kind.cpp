/*
 * Sorts an SQL text by its first keyword. Blanks and comments in front are skipped, the run of
 * letters and underscores that follows is taken, and it is compared with two keyword lists,
 * ignoring case. A text matching neither, one without a keyword included, is runOnce.
 */
#include "core/database/sqlite/sql_statement_kind.h"

#include <array>

namespace orvel {
namespace {

// What comes before the first keyword: whitespace, "-- line" and "/* block */" comments.
qsizetype firstKeywordStart(QStringView sql)
{
    qsizetype at = 0;
    while (at < sql.size()) {
        if (sql[at].isSpace()) {
            ++at;
        } else if (sql.mid(at).startsWith(u"--")) {
            const qsizetype end = sql.indexOf(u'\n', at);
            at = end < 0 ? sql.size() : end + 1;
        } else if (sql.mid(at).startsWith(u"/*")) {
            const qsizetype end = sql.indexOf(u"*/", at + 2);
            at = end < 0 ? sql.size() : end + 2;
        } else {
            break;
        }
    }
    return at;
}

QStringView firstKeyword(QStringView sql)
{
    const qsizetype start = firstKeywordStart(sql);
    qsizetype end = start;
    // Stops at the first other character, so "select(1)" gives "select", which is reusable.
    while (end < sql.size() && (sql[end].isLetter() || sql[end] == u'_'))
        ++end;
    return sql.mid(start, end - start);
}

const std::array<QStringView, 13> kReusableKeywords = {
    u"SELECT", u"WITH", u"VALUES", u"INSERT",   u"REPLACE",   u"UPDATE",  u"DELETE",
    u"BEGIN",  u"COMMIT", u"END",  u"ROLLBACK", u"SAVEPOINT", u"RELEASE",
};
const std::array<QStringView, 5> kSchemaKeywords = {u"CREATE", u"DROP", u"ALTER", u"ATTACH", u"DETACH"};

template <std::size_t N>
bool isOneOf(QStringView keyword, const std::array<QStringView, N> &keywords)
{
    for (const QStringView candidate : keywords) {
        if (keyword.compare(candidate, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

SqlStatementKind sqlStatementKind(QStringView sql)
{
    const QStringView keyword = firstKeyword(sql);
    if (isOneOf(keyword, kReusableKeywords))
        return SqlStatementKind::reusable;
    if (isOneOf(keyword, kSchemaKeywords))
        return SqlStatementKind::changesSchema;
    return SqlStatementKind::runOnce;
}

} // namespace orvel
