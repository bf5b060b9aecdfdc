/*
 * Turns link text into a URL only once the link check accepts it, then opens it through the
 * launcher. Rejected text gives no URL, and an exception from the launcher becomes false.
 */
#include "services/document_link/document_link_launcher.h"

#include "core/errors/errors.h"
#include "domain/document/document_link.h"

namespace orvel {

std::optional<QUrl> documentLinkUri(const QString &link)
{
    try {
        if (!isSafeDocumentLink(link))
            return std::nullopt;
    } catch (const FormatError &) {
        return std::nullopt;
    } catch (const ArgumentError &) {
        return std::nullopt;
    }
    // StrictMode makes QUrl reject malformed text instead of repairing it, so the address does not
    // drift from the text that was checked.
    const QUrl address(link, QUrl::StrictMode);
    return address.isValid() ? std::optional(address) : std::nullopt;
}

bool launchDocumentLink(UrlLauncher &launcher, const QString &link)
{
    const std::optional<QUrl> address = documentLinkUri(link);
    if (!address)
        return false;
    try {
        return launcher.open(*address);
    } catch (...) {
        return false;
    }
}

} // namespace orvel
