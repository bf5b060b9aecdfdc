#include "data/repositories/note_search_excerpt.h"

#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "domain/document/document_json.h"

#include <QStringList>
#include <algorithm>
#include <string_view>
#include <vector>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr qsizetype kExcerptLead = 42;
constexpr qsizetype kExcerptWidth = 118;
constexpr qsizetype kExcerptMaximum = 120;
const QString kExcerptEllipsis = u"…"_s;

// The UTF-16 offset at which each code point starts, and the text's length at the end;
// an unpaired surrogate counts as a code point of its own.
std::vector<qsizetype> excerptCodePointStarts(const QString &text)
{
    std::vector<qsizetype> starts;
    for (qsizetype i = 0; i < text.size(); ++i) {
        starts.push_back(i);
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    starts.push_back(text.size());
    return starts;
}

// The member `key` of `value`; null when `value` is no map or lacks it.
const Json &excerptMember(const Json &value, std::string_view key)
{
    static const Json null;
    return value.is_object() ? jsonEntry(value, key) : null;
}

// The texts a block offers to a search: its own, then its table cells' row by row;
// entries of another shape are passed over.
QStringList excerptCandidateTexts(const Json &block)
{
    QStringList texts{jsonQString(block["text"])};
    const Json &rows = excerptMember(excerptMember(block, "table_data"), "rows");
    if (!rows.is_array())
        return texts;
    for (const Json &row : rows) {
        const Json &cells = excerptMember(row, "cells");
        if (!cells.is_array())
            continue;
        for (const Json &cell : cells)
            if (const Json &text = excerptMember(cell, "text"); text.is_string())
                texts.push_back(jsonQString(text));
    }
    return texts;
}

} // namespace

std::optional<QString> noteSearchExcerpt(const std::optional<QString> &blockJson, const QString &foldedQuery)
{
    if (!blockJson || foldedQuery.isEmpty())
        return std::nullopt;
    Json block;
    try {
        block = parseJson(*blockJson);
    } catch (const FormatError &) {
        return std::nullopt;
    }
    if (!excerptMember(block, "text").is_string())
        return std::nullopt;
    for (const QString &text : excerptCandidateTexts(block)) {
        const qsizetype found = foldTurkish(text).indexOf(foldedQuery);
        if (found >= 0)
            return compactSearchExcerpt(text, found);
    }
    return std::nullopt;
}

QString compactSearchExcerpt(const QString &text, qsizetype offset)
{
    const std::vector<qsizetype> starts = excerptCodePointStarts(text);
    const qsizetype length = qsizetype(starts.size()) - 1;
    // The code point the offset reaches or falls inside.
    qsizetype index = 0;
    while (index < length && starts[index + 1] <= offset)
        ++index;
    qsizetype start = index > kExcerptLead ? index - kExcerptLead : 0;
    if (start + kExcerptWidth > length)
        start = std::max<qsizetype>(length - kExcerptWidth, 0);
    const qsizetype end = std::min(start + kExcerptWidth, length);
    QString excerpt = collapseWhitespace(text.mid(starts[start], starts[end] - starts[start]));
    if (start > 0)
        excerpt.prepend(kExcerptEllipsis);
    if (end < length)
        excerpt.append(kExcerptEllipsis);
    const std::vector<qsizetype> excerptStarts = excerptCodePointStarts(excerpt);
    if (qsizetype(excerptStarts.size()) - 1 > kExcerptMaximum)
        excerpt = excerpt.left(excerptStarts[kExcerptMaximum - 1]) + kExcerptEllipsis;
    return excerpt;
}

} // namespace orvel
