#pragma once

#include <QStringList>
#include <functional>

class QDialog;
class QWidget;

namespace orvel {

// "Orvel <version> sürüm notları" ("releaseNotesDialog"): every note of the offered release, a
// link to the running version's highlights, "Kapat" and "Güncelle". Both the link and
// "Güncelle" close the dialog before they act. Dismissible; deletes itself.
QDialog *showReleaseNotesDialog(QWidget *context, const QStringList &notes, const QString &version,
                                std::function<void()> update, std::function<void(QWidget *)> openHighlights);

} // namespace orvel
