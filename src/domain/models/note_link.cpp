/*
 * Validates the sync ids used in note links, derives a link's stable id, and prepares a note's
 * pending additions and removals. Bad input is reported by throwing, so a change set that exists
 * never adds and removes the same target.
 */
#include "domain/models/note_link.h"

#include "core/errors/errors.h"
#include "core/utils/json.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

bool isWellFormedEndpoint(const QString &text)
{
    if (text.isEmpty() || text.size() > 256)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        if (unit.unicode() <= 0x20 || unit.unicode() == 0x7f || unit.isLowSurrogate())
            return false;
        if (unit.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate())
                return false;
            // Skips the low half of a valid pair, which the next pass would otherwise reject as
            // unpaired.
            ++i;
        }
    }
    return true;
}

} // namespace

QString validateNoteLinkEndpoint(const QString &text)
{
    if (!isWellFormedEndpoint(text))
        throw FormatError(u"Geçersiz not bağlantısı kimliği."_s);
    return text;
}

QString NoteLinkTarget::linkId(const QString &noteSyncId) const
{
    validateNoteLinkEndpoint(noteSyncId);
    // JSON quoting keeps the borders between the parts unambiguous. Changing the order, codes or
    // formatting would change the id of every existing link.
    const Json parts = Json::array(
        {jsonString(toCode(_kind)), jsonString(noteSyncId), jsonString(_syncId)});
    return u"note-link:"_s + sha256Hex(QByteArray::fromStdString(writeJsonUtf8(parts)));
}

namespace {

std::vector<NoteLinkTarget> withoutRepeats(const std::vector<NoteLinkTarget> &targets)
{
    std::vector<NoteLinkTarget> unique;
    for (const NoteLinkTarget &target : targets)
        if (std::find(unique.begin(), unique.end(), target) == unique.end())
            unique.push_back(target);
    return unique;
}

} // namespace

NoteLinkChanges::NoteLinkChanges(const std::vector<NoteLinkTarget> &toAdd, const std::vector<NoteLinkTarget> &toRemove)
    : _toAdd(withoutRepeats(toAdd)), _toRemove(withoutRepeats(toRemove))
{
    for (const NoteLinkTarget &target : _toAdd)
        if (std::find(_toRemove.begin(), _toRemove.end(), target) != _toRemove.end())
            throw ArgumentError(u"Aynı bağlantı hem eklenip hem kaldırılamaz."_s);
}

} // namespace orvel
