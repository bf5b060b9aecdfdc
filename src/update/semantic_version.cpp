/*
 * Parses version texts strictly and orders them by precedence. parse rejects anything malformed
 * before a version is handed out, and compareTo leans on that: its identifiers are ASCII, and
 * numeric ones carry no leading zeros.
 */
#include "update/semantic_version.h"

#include "core/errors/errors.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace orvel {

namespace {

// Tests ASCII digits only; an empty identifier is not numeric.
bool isNumeric(const QString &identifier)
{
    return !identifier.isEmpty()
           && std::all_of(identifier.begin(), identifier.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Turns one of the three main numbers into a value: "0" passes and "01" is refused. A number too
// large for 64 bits, such as 9223372036854775808, fails the conversion and is refused as well.
qint64 component(const QString &digits, const QString &text)
{
    if (digits.size() > 1 && digits.startsWith(u'0'))
        throw FormatError(u"Baştaki sıfır geçersiz: "_s + text);
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    if (!ok)
        throw FormatError(u"Geçersiz semantic version: "_s + text);
    return value;
}

// Orders two pre-release identifiers. "9" comes before "10" because it is shorter, where a plain
// text comparison would put it after.
int compareIdentifiers(const QString &a, const QString &b)
{
    const bool aNumeric = isNumeric(a);
    const bool bNumeric = isNumeric(b);
    if (aNumeric && bNumeric) {
        // Without leading zeros a longer number is the greater one; this also holds past 64 bits.
        if (a.size() != b.size())
            return a.size() < b.size() ? -1 : 1;
        return a.compare(b);
    }
    // A numeric identifier ranks below one with letters, so "1" comes before "alpha".
    if (aNumeric != bNumeric)
        return aNumeric ? -1 : 1;
    // Compared byte by byte, so capitals sort before small letters: "Beta" comes before "alpha".
    const QByteArray left = a.toLatin1();
    const QByteArray right = b.toLatin1();
    return left < right ? -1 : (left == right ? 0 : 1);
}

} // namespace

SemanticVersion SemanticVersion::parse(const QString &text)
{
    static const QRegularExpression grammar(
        u"^(\\d+)\\.(\\d+)\\.(\\d+)(?:-([0-9A-Za-z-]+(?:\\.[0-9A-Za-z-]+)*))?(?:\\+([0-9A-Za-z-]+(?:\\.[0-9A-Za-z-]+)*))?$"_s);
    // Surrounding whitespace is tolerated, but the error messages quote the text as it was given.
    const QString trimmed = text.trimmed();
    // \d in Qt's engine takes every Unicode digit; the grammar allows ASCII ones only.
    const QRegularExpressionMatch match = grammar.match(trimmed);
    if (!match.hasMatch() || std::any_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.unicode() > 127; }))
        throw FormatError(u"Geçersiz semantic version: "_s + text);
    SemanticVersion version;
    // Without a hyphen part the list stays empty, which compareTo reads as a final release.
    if (match.hasCaptured(4))
        version._preRelease = match.captured(4).split(u'.');
    if (match.hasCaptured(5))
        version._build = match.captured(5).split(u'.');
    for (const QString &identifier : version._preRelease) {
        if (identifier.isEmpty())
            throw FormatError(u"Boş version parçası: "_s + text);
        // "1.0.0-01" is refused while "1.0.0-0a" passes, as it is not numeric. compareIdentifiers
        // needs this rule to compare numbers by length.
        if (isNumeric(identifier) && identifier.size() > 1 && identifier.startsWith(u'0'))
            throw FormatError(u"Geçersiz pre-release parçası: "_s + text);
    }
    // Leading zeros are allowed here, as in "+001", because build parts are never compared.
    for (const QString &identifier : version._build) {
        if (identifier.isEmpty())
            throw FormatError(u"Boş version parçası: "_s + text);
    }
    version._major = component(match.captured(1), text);
    version._minor = component(match.captured(2), text);
    version._patch = component(match.captured(3), text);
    return version;
}

int SemanticVersion::compareTo(const SemanticVersion &other) const
{
    for (const auto &[a, b] : {std::pair{_major, other._major}, {_minor, other._minor}, {_patch, other._patch}}) {
        if (a != b)
            return a < b ? -1 : 1;
    }
    // With equal numbers, a version without a pre-release part is the greater: 1.0.0-rc comes
    // before 1.0.0.
    if (_preRelease.isEmpty() || other._preRelease.isEmpty()) {
        if (_preRelease.isEmpty() == other._preRelease.isEmpty())
            return 0;
        return _preRelease.isEmpty() ? 1 : -1;
    }
    const qsizetype shared = std::min(_preRelease.size(), other._preRelease.size());
    for (qsizetype i = 0; i < shared; ++i) {
        if (const int order = compareIdentifiers(_preRelease[i], other._preRelease[i]); order != 0)
            return order < 0 ? -1 : 1;
    }
    // All shared identifiers are equal, so the longer list wins: 1.0.0-alpha comes before
    // 1.0.0-alpha.1.
    if (_preRelease.size() == other._preRelease.size())
        return 0;
    return _preRelease.size() < other._preRelease.size() ? -1 : 1;
}

QString SemanticVersion::toString() const
{
    QString text = u"%1.%2.%3"_s.arg(_major).arg(_minor).arg(_patch);
    if (!_preRelease.isEmpty())
        text += u'-' + _preRelease.join(u'.');
    if (!_build.isEmpty())
        text += u'+' + _build.join(u'.');
    return text;
}

} // namespace orvel
