/*
 * Decides whether a text is acceptable as a link by running it through a chain of refusals:
 * length, raw characters, percent escapes, then the parsed URI parts. The decoded text serves only
 * the search for hidden control characters, while scheme, host and port are judged on the raw
 * text. parseUri() splits the link and isSafeDocumentLink() applies the rules of each scheme to
 * the result. The parser runs last and so sees only ASCII without control characters.
 */
#include "domain/document/document_link.h"

#include "core/utils/text.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QUtf8StringView>
#include <optional>

namespace orvel {
namespace {

bool isControl(uint code) { return code <= 0x1f || code == 0x7f; }

bool hasWhitespaceControlOrBackslash(const QString &link)
{
    for (const QChar unit : link)
        if (isEcmaWhitespace(unit.unicode()) || isControl(unit.unicode()) || unit == u'\\')
            return true;
    return false;
}

int hexValue(QChar unit)
{
    const char16_t c = unit.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// The decoded URI component, or none when an escape is malformed, a character is not
// ASCII or the bytes are not UTF-8.
std::optional<QString> percentDecoded(const QString &link)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < link.size(); ++i) {
        const QChar unit = link.at(i);
        if (unit.unicode() > 0x7f)
            return std::nullopt;
        if (unit != u'%') {
            bytes.append(static_cast<char>(unit.unicode()));
            continue;
        }
        // Both digits must still lie inside the text: "%41" passes with i = 0 and size 3, while
        // "a%4" stops here with i = 1 and size 3.
        if (i + 2 >= link.size())
            return std::nullopt;
        const int high = hexValue(link.at(i + 1));
        const int low = hexValue(link.at(i + 2));
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.append(static_cast<char>(high * 16 + low));
        i += 2;
    }
    // Checked on the whole byte sequence, because one character may be spread over several
    // escapes, as in "%C3%A9".
    if (!QUtf8StringView(bytes).isValidUtf8())
        return std::nullopt;
    return textFromUtf8(bytes);
}

struct ParsedUri {
    QString scheme; // lower case
    std::optional<QString> authority;
    QString host;
    std::optional<int> port; // explicit or the scheme's default
    QString path;
};

std::optional<ParsedUri> parseUri(const QString &link)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(?:([a-zA-Z][a-zA-Z0-9+.-]*):)?(?://([^/?#]*))?([^?#]*)(?:\\?([^#]*))?(?:#(.*))?$"));
    const QRegularExpressionMatch match = pattern.match(link);
    if (!match.hasMatch())
        return std::nullopt;
    ParsedUri uri;
    uri.scheme = match.captured(1).toLower();
    uri.path = match.captured(3);
    if (match.capturedStart(2) >= 0) {
        const QString authority = match.captured(2);
        uri.authority = authority;
        QString hostPort = authority.mid(authority.indexOf(u'@') + 1);
        qsizetype colon = hostPort.lastIndexOf(u':');
        if (hostPort.startsWith(u'[')) {
            const qsizetype close = hostPort.indexOf(u']');
            if (close < 0)
                return std::nullopt;
            // Colons inside the brackets belong to the address. In "[::1]:8080" the last colon (5)
            // follows the bracket (4) and starts the port; in "[::1]" it is at 2, so there is no
            // port.
            colon = colon > close ? colon : -1;
        }
        uri.host = colon < 0 ? hostPort : hostPort.left(colon);
        const QString portText = colon < 0 ? QString() : hostPort.mid(colon + 1);
        if (!portText.isEmpty()) {
            for (const QChar digit : portText)
                if (!isEcmaDigit(digit.unicode()))
                    return std::nullopt;
            // Ports beyond the integer range are still ports, and never valid ones.
            uri.port = portText.size() > 6 ? 1000000 : portText.toInt();
        }
    }
    if (!uri.port && uri.scheme == u"http")
        uri.port = 80;
    if (!uri.port && uri.scheme == u"https")
        uri.port = 443;
    return uri;
}

} // namespace

bool isSafeDocumentLink(const QString &link)
{
    if (link.isEmpty() || link.size() > 2048)
        return false;
    if (trimEcma(link) != link || hasWhitespaceControlOrBackslash(link))
        return false;
    const std::optional<QString> decoded = percentDecoded(link);
    if (!decoded)
        return false;
    // The raw text has already passed this test, so this catches escaped controls such as "%0A".
    for (const QChar unit : *decoded)
        if (isControl(unit.unicode()))
            return false;

    static const QRegularExpression authorityPattern(QStringLiteral("^[a-zA-Z][a-zA-Z0-9+.-]*://([^/?#]*)"));
    const QRegularExpressionMatch authorityMatch = authorityPattern.match(link);
    if (authorityMatch.hasMatch() && authorityMatch.captured(1).contains(u'@'))
        return false;

    const std::optional<ParsedUri> uri = parseUri(link);
    if (!uri || (uri->authority && uri->authority->contains(u'@')))
        return false;
    if (uri->scheme == u"https" || uri->scheme == u"http")
        return !uri->host.isEmpty() && uri->port && *uri->port >= 0 && *uri->port <= 65535;
    // Only the path counts: "mailto:?to=a@b" has an empty path and is refused.
    if (uri->scheme == u"mailto")
        return !uri->authority && !uri->path.isEmpty() && uri->path.contains(u'@');
    // Relative links, which have an empty scheme, end here together with every other scheme.
    return false;
}

} // namespace orvel
