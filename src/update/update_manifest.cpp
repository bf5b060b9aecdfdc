/*
 * Turns the server's JSON into an UpdateManifest or throws, so no partly checked manifest gets
 * out. UpdateManifest::fromJson() checks the schema version first, then the types of the fields,
 * then their values, and hands the installer object to InstallerInfo::fromJson() last. Broken
 * field rules end in invalid(), which throws the invalidManifest code; a wrong root type or schema
 * has its own code. decideUpdate() then compares an accepted manifest with the installed version.
 */
#include "update/update_manifest.h"

#include "update/update_failure.h"

#include <QDate>
#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

[[noreturn]] void invalid(const QString &message)
{
    throw UpdateFailureError(UpdateFailureCode::invalidManifest, message);
}

bool isIsoDateOrDateTime(const QString &text)
{
    // The pattern checks only the shape; QDate refuses days such as 2024-02-30, and the return
    // below refuses hours such as 24. A date without a time is enough, and missing seconds read as
    // 0.
    static const QRegularExpression pattern(
        u"^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.\\d+)?)?(?:Z|[+-]\\d{2}(?::?\\d{2})?)?)?$"_s);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()
        || !QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()).isValid())
        return false;
    return !match.hasCaptured(4)
           || (match.captured(4).toInt() < 24 && match.captured(5).toInt() < 60 && match.captured(6).toInt() < 60);
}

// Turned into invalidManifest here, because a FormatError that got out would be reported by
// fetchUpdateManifest() as broken JSON. `value` must already be known to be a string.
SemanticVersion version(const Json &value)
{
    const QString text = jsonText(value.get<std::string>());
    try {
        return SemanticVersion::parse(text);
    } catch (const FormatError &) {
        invalid(u"Manifest sürümü geçersiz: "_s + text);
    }
}

// The path with its "." and ".." segments resolved.
QString normalizedPath(const QString &path)
{
    // For "/orvel/releases/../x.exe" the ".." drops "releases" and the result is "/orvel/x.exe",
    // which fails the prefix test in InstallerInfo::fromJson(). A ".." at the root drops nothing
    // more than the leading empty segment, and the slash is put back at the end.
    QStringList kept;
    for (const QString &segment : path.split(u'/')) {
        if (segment == u".."_s) {
            if (!kept.isEmpty())
                kept.removeLast();
        } else if (segment != u"."_s) {
            kept << segment;
        }
    }
    QString joined = kept.join(u'/');
    return joined.startsWith(u'/') ? joined : u'/' + joined;
}

} // namespace

InstallerInfo InstallerInfo::fromJson(const Json &value, const QString &installerHost)
{
    if (!value.is_object())
        invalid(u"Manifest installer alanı eksik veya geçersiz."_s);
    // A missing key reads as null, so the type tests refuse missing and mistyped fields alike.
    const auto field = [&](const char *key) { return value.contains(key) ? value[key] : Json(); };
    const Json url = field("url");
    const Json sha = field("sha256");
    const Json size = field("size_bytes");
    if (!url.is_string() || !sha.is_string() || !size.is_number_integer())
        invalid(u"Manifest installer alanları eksik."_s);
    const QString urlText = jsonText(url.get<std::string>());
    const QUrl parsed(urlText, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().toLower() != u"https"_s || parsed.host().isEmpty()
        || parsed.host().toLower() != installerHost.toLower() || !parsed.userInfo().isEmpty() || parsed.hasQuery()
        || parsed.hasFragment())
        invalid(u"Installer URL güvenlik doğrulamasından geçemedi."_s);
    // Fully decoded first, so "%2e%2e" counts as ".." too. The stored address remains the text as
    // received.
    const QString path = normalizedPath(parsed.path(QUrl::FullyDecoded));
    if (!path.startsWith(u"/orvel/releases/"_s) || !path.toLower().endsWith(u".exe"_s))
        invalid(u"Installer URL güvenlik doğrulamasından geçemedi."_s);
    static const QRegularExpression hex(u"^[0-9a-f]{64}$"_s);
    const QString digest = jsonText(sha.get<std::string>()).toLower();
    if (!hex.match(digest).hasMatch())
        invalid(u"Installer SHA-256 değeri geçersiz."_s);
    // Compared as unsigned before narrowing, so a number beyond qint64 is not converted; it
    // becomes -1 and fails the range test. 524288000 passes, 524288001 and 0 do not.
    const qint64 bytes = size.is_number_unsigned() && size.get<quint64>() > quint64(kMaxInstallerBytes)
                             ? -1
                             : size.get<qint64>();
    if (bytes < 1 || bytes > kMaxInstallerBytes)
        invalid(u"Installer boyutu geçersiz."_s);
    return {.url = urlText, .sha256 = digest, .sizeBytes = bytes};
}

UpdateManifest UpdateManifest::fromJson(const Json &value, const QString &installerHost)
{
    if (!value.is_object())
        throw UpdateFailureError(UpdateFailureCode::malformedManifest, u"Güncelleme manifesti JSON nesnesi değil."_s);
    const auto field = [&](const char *key) { return value.contains(key) ? value[key] : Json(); };
    const Json schema = field("schema_version");
    if (!schema.is_number_integer() || schema.get<qint64>() != 1)
        throw UpdateFailureError(UpdateFailureCode::unsupportedManifestSchema,
                                 u"Desteklenmeyen güncelleme manifest şeması: "_s + jsonText(writeJsonUtf8(schema)));
    const Json channel = field("channel");
    const Json latest = field("latest_version");
    const Json minimum = field("minimum_supported_version");
    const Json mandatory = field("mandatory");
    const Json published = field("published_at");
    const Json notes = field("release_notes");
    if (channel != "stable" || !latest.is_string() || !minimum.is_string() || !published.is_string()
        || !mandatory.is_boolean() || !notes.is_array())
        invalid(u"Güncelleme manifestinde zorunlu alanlar eksik."_s);
    UpdateManifest manifest{.latestVersion = version(latest),
                            .minimumSupportedVersion = version(minimum),
                            .mandatory = mandatory.get<bool>(),
                            .installer = {},
                            .releaseNotes = {}};
    if (manifest.minimumSupportedVersion > manifest.latestVersion)
        invalid(u"Minimum desteklenen sürüm, son sürümden büyük olamaz."_s);
    if (!isIsoDateOrDateTime(jsonText(published.get<std::string>())))
        invalid(u"Manifest yayın tarihi geçersiz."_s);
    for (const Json &note : notes) {
        // The length is counted before trimming, so 500 characters and a trailing space are
        // refused; an empty list of notes is accepted.
        const QString text = note.is_string() ? jsonText(note.get<std::string>()) : QString();
        if (!note.is_string() || text.size() > 500 || text.trimmed().isEmpty())
            invalid(u"Manifest yayın notu geçersiz."_s);
        manifest.releaseNotes << text.trimmed();
    }
    manifest.installer = InstallerInfo::fromJson(field("installer"), installerHost);
    return manifest;
}

UpdateDecision decideUpdate(const SemanticVersion &installed, const UpdateManifest &manifest)
{
    // With 1.2.0 installed, latest 1.4.0 and minimum 1.3.0, the update is mandatory even if the
    // flag is false. With 1.4.0 installed nothing is available, so the flag has no effect.
    const bool available = manifest.latestVersion > installed;
    return {.updateAvailable = available,
            .mandatory = available && (manifest.mandatory || installed < manifest.minimumSupportedVersion)};
}

} // namespace orvel
