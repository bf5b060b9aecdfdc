#pragma once

#include <QString>
#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace orvel {

struct CreatorNameEditorTexts {
    QString label;
    QString title;
    QString confirmText = QStringLiteral("Ekle");
    QString initial{};
};

// Asks for one name ("creator-name-editor"): Enter or the confirm button close it with the
// trimmed name when that is not blank and do nothing otherwise; "Vazgeç" or a dismissal give
// nothing.
QDialog *showCreatorNameEditor(QWidget *context, const CreatorNameEditorTexts &texts,
                               std::function<void(std::optional<QString>)> onResult);

} // namespace orvel
