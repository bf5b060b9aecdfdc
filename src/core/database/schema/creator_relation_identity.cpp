/*
 * Builds and verifies the text identity of a link between two creator records. The builder
 * validates both parent ids and joins them with their lengths; the checker splits a value by those
 * lengths and passes the parts back to the builder. A value is canonical only if the rebuilt text
 * is identical, so the builder is the sole definition of the format.
 */
#include "core/database/schema/creator_relation_identity.h"

#include "core/errors/errors.h"

namespace orvel {
namespace {

constexpr int kMaxIdentityLength = 256;

std::optional<QString> relationCode(const QString &entityType)
{
    if (entityType == u"creator_platform_devices")
        return QStringLiteral("pd");
    if (entityType == u"creator_platform_ideas")
        return QStringLiteral("pi");
    if (entityType == u"creator_device_ideas")
        return QStringLiteral("di");
    if (entityType == u"creator_collaboration_ideas")
        return QStringLiteral("ci");
    if (entityType == u"creator_collaboration_devices")
        return QStringLiteral("cd");
    return std::nullopt;
}

bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 127)
            return false;
    }
    return true;
}

// A decimal length above zero without leading zeros, ending at the next ':'.
std::optional<qsizetype> readLength(const QString &value, qsizetype &position)
{
    const qsizetype colon = value.indexOf(QLatin1Char(':'), position);
    // Covers both a missing colon (-1) and an empty number.
    if (colon <= position)
        return std::nullopt;
    bool ok = false;
    // toLongLong also accepts spellings such as "03" or "+3". They pass here and are rejected
    // later by the comparison with the rebuilt identity.
    const qsizetype length = value.mid(position, colon - position).toLongLong(&ok);
    if (!ok || length <= 0)
        return std::nullopt;
    position = colon + 1;
    return length;
}

} // namespace

QString canonicalCreatorRelationSyncId(const QString &entityType, const QString &firstParentSyncId,
                                       const QString &secondParentSyncId)
{
    const std::optional<QString> code = relationCode(entityType);
    if (!code)
        throw ArgumentError(QStringLiteral("Desteklenmeyen Creator ilişki türü."), QStringLiteral("entityType"),
                            entityType);
    const QString first = firstParentSyncId.trimmed();
    const QString second = secondParentSyncId.trimmed();
    if (first.isEmpty() || second.isEmpty())
        throw ArgumentError(QStringLiteral("Creator ilişki üst kimlikleri boş olamaz."));
    // Padded ids are refused rather than trimmed, because the SQL triggers build the identity from
    // the stored parent id as it is.
    if (first != firstParentSyncId || second != secondParentSyncId)
        throw ArgumentError(QStringLiteral("Creator ilişki üst kimlikleri kırpılmış olmalı."));
    if (first.size() > kMaxIdentityLength || second.size() > kMaxIdentityLength)
        throw ArgumentError(QStringLiteral("Creator ilişki üst kimliği en fazla 256 karakter olabilir."));
    // For ASCII text, size() here and length() in SQLite give the same count, which the embedded
    // lengths depend on.
    if (!isAscii(first) || !isAscii(second))
        throw ArgumentError(QStringLiteral("Creator ilişki üst kimlikleri ASCII olmalı."));
    // Parents "ab" and "c:d" of a platform-device link give "rel:pd:2:ab:3:c:d". The lengths keep
    // this unambiguous even though an id may contain ':'.
    const QString identity = QStringLiteral("rel:") + *code + QLatin1Char(':') + QString::number(first.size())
        + QLatin1Char(':') + first + QLatin1Char(':') + QString::number(second.size()) + QLatin1Char(':') + second;
    // Parents within their own limit can still be too long together: two of 120 characters give
    // exactly 256, two of 121 give 258 and fail.
    if (identity.size() > kMaxIdentityLength)
        throw ArgumentError(QStringLiteral("Creator ilişki kimliği en fazla 256 karakter olabilir."));
    return identity;
}

bool isCanonicalCreatorRelationSyncId(const QString &entityType, const SqlValue &value)
{
    if (!value.isText() || value.toText().size() > kMaxIdentityLength)
        return false;
    // These three kinds all have a code, so dereferencing relationCode below is valid.
    if (entityType != u"creator_platform_devices" && entityType != u"creator_platform_ideas"
        && entityType != u"creator_device_ideas")
        return false;
    const QString &text = value.toText();
    const QString prefix = QStringLiteral("rel:") + *relationCode(entityType) + QLatin1Char(':');
    if (!text.startsWith(prefix))
        return false;
    qsizetype position = prefix.size();
    const std::optional<qsizetype> firstLength = readLength(text, position);
    // For "rel:pd:2:ab:3:c:d" the first length is 2 at position 9, so the ':' must stand at 11.
    // The second length is then 3 at position 14, which must match the 17 - 14 characters left.
    if (!firstLength || position + *firstLength >= text.size() || text.at(position + *firstLength) != u':')
        return false;
    const QString first = text.mid(position, *firstLength);
    position += *firstLength + 1;
    const std::optional<qsizetype> secondLength = readLength(text, position);
    if (!secondLength || text.size() - position != *secondLength)
        return false;
    const QString second = text.mid(position);
    try {
        return canonicalCreatorRelationSyncId(entityType, first, second) == text;
    } catch (const ArgumentError &) {
        return false;
    }
}

} // namespace orvel
