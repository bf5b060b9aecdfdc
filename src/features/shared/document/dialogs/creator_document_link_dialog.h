#pragma once

#include "features/shared/recovery/recovery_answer.h"

#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace orvel {

struct CreatorDocumentLinkDialogConfig {
    QString link;
    // True while the editor still edits the same document with the same selection and link.
    std::function<bool()> isCurrent;
    // Opens the link (the editor passes launchDocumentLink); answers whether it was opened.
    std::function<void(const QString &link, RecoveryAnswer<bool> done)> launch;
};

// Opens "Bağlantıyı aç" ("creator-document-link-dialog") over the window of `context`: where
// the address goes, the address itself to check and copy, and "Aç", which opens only a web
// or mail address and only while the selection is unchanged. `onResult` gets true once the
// address was opened, false otherwise.
QDialog *showCreatorDocumentLinkDialog(QWidget *context, CreatorDocumentLinkDialogConfig config,
                                       std::function<void(bool opened)> onResult);

} // namespace orvel
