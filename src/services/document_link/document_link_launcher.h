#pragma once

#include "core/platform/url_launcher.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace orvel {

// The address of a document link that may be opened (a web address with a host or a mail
// address), or nothing for any other text.
std::optional<QUrl> documentLinkUri(const QString &link);

// Opens the link through `launcher` when it may be opened; false when it may not, when the
// launcher refused it or when the launcher failed. A refused link never reaches the launcher.
bool launchDocumentLink(UrlLauncher &launcher, const QString &link);

} // namespace orvel
