#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace orvel {

struct OrvelDialogOptions {
    // Whether Escape and the dialog's own window close dismiss it; when false it ends only
    // when it closes itself.
    bool barrierDismissible = true;
    // The dialog's name (its objectName); none keeps the builder's.
    QString routeName{};
};

// Ends the dialog it was given to with `value` as its result.
template <class T>
using DialogPop = std::function<void(T)>;
// Builds the dialog as a child of `root`, the window it is shown over.
template <class T>
using DialogBuilder = std::function<QDialog *(QWidget *root, DialogPop<T> pop)>;

namespace detail {
QWidget *orvelDialogRoot(QWidget *context);
void presentOrvelDialog(QWidget *context, QDialog *dialog, const OrvelDialogOptions &options,
                        std::function<void()> finished);
} // namespace detail

// Opens a dialog over the whole window of `context` (every pane and the sidebar, not only the
// tab it was opened from), modal to that window and drawn with the palette, font and locale of
// `context`. Returns at once; `onResult` gets, once, the value the dialog gave to its pop, or
// nothing when it ended any other way (dismissed, rejected). The dialog deletes itself after.
template <class T>
QDialog *showOrvelDialog(QWidget *context, std::type_identity_t<DialogBuilder<T>> builder,
                         std::type_identity_t<std::function<void(std::optional<T>)>> onResult,
                         const OrvelDialogOptions &options = {})
{
    const auto result = std::make_shared<std::optional<T>>();
    const auto shown = std::make_shared<QPointer<QDialog>>();
    DialogPop<T> pop = [result, shown](T value) {
        QDialog *const dialog = shown->data();
        if (!dialog || !dialog->isVisible())
            return;
        *result = std::move(value);
        dialog->accept();
    };
    QDialog *const dialog = builder(detail::orvelDialogRoot(context), std::move(pop));
    *shown = dialog;
    detail::presentOrvelDialog(context, dialog, options,
                               [result, onResult = std::move(onResult)] { onResult(std::move(*result)); });
    return dialog;
}

} // namespace orvel
