/*
 * Packs templates into one versioned JSON object and unpacks them again, leaving the rules of a
 * single template to CreatorTemplate. Decoding checks the envelope first and then each entry in
 * turn; the first failure throws, so no partial list gets out.
 */
#include "domain/models/creator/templates/creator_template_codec.h"

#include "core/errors/errors.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace orvel::CreatorTemplateCodec {

Json encode(const QList<CreatorTemplate> &templates)
{
    Json list = Json::array();
    for (const CreatorTemplate &entry : templates)
        list.push_back(entry.toJson());
    return Json{{"version", 1}, {"templates", std::move(list)}};
}

QList<CreatorTemplate> decode(const Json &library)
{
    if (library.is_null())
        return {};
    if (!library.is_object())
        throw FormatError(u"Creator template library must be an object"_s);
    const auto version = library.find("version");
    const auto templates = library.find("templates");
    // Both iterators are compared with end() before they are dereferenced. The version must be a
    // JSON integer, so 1.0 and "1" are refused.
    if (version == library.end() || !version->is_number_integer() || version->get<qint64>() != 1
        || templates == library.end() || !templates->is_array())
        throw FormatError(u"Unsupported Creator template library"_s);
    QList<CreatorTemplate> result;
    QSet<QString> seen;
    for (const Json &entry : *templates) {
        CreatorTemplate decoded = CreatorTemplate::fromJson(entry);
        // The ids compared are the trimmed ones the constructor stored, so "a" and " a " count as
        // duplicates.
        if (seen.contains(decoded.id()))
            throw FormatError(u"Duplicate Creator template id: "_s + decoded.id());
        seen.insert(decoded.id());
        result.append(std::move(decoded));
    }
    return result;
}

} // namespace orvel::CreatorTemplateCodec
