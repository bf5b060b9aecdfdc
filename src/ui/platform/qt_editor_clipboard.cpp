/*
 * Serves the editor's channel calls and the plain-text calls from the application's one clipboard.
 * invokeMethod() picks the action by method name, and it, setText() and text() all get the
 * clipboard from systemClipboard(), which throws when there is none.
 */
#include "ui/platform/qt_editor_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace orvel {
namespace {

QClipboard &systemClipboard()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        throw StateError(QStringLiteral("The system clipboard is not available."));
    return *clipboard;
}

// An invalid QVariant marks a missing format, which keeps it apart from a text that is present but
// empty.
QVariant optionalText(bool present, const QString &text) { return present ? QVariant(text) : QVariant(); }

} // namespace

QVariant QtEditorClipboard::invokeMethod(const QString &method, const QVariantMap &arguments)
{
    QClipboard &clipboard = systemClipboard();
    if (method == u"write") {
        auto *data = new QMimeData;
        data->setText(arguments.value(QStringLiteral("text")).toString());
        const QVariant html = arguments.value(QStringLiteral("html"));
        // Without an "html" argument no HTML is offered at all; a missing "text" still becomes an
        // empty text.
        if (!html.isNull())
            data->setHtml(html.toString());
        clipboard.setMimeData(data); // the clipboard owns it from here
        return true;
    }
    if (method == u"read") {
        // The pointer may be null, so both flags test it before the map below reads from it.
        const QMimeData *data = clipboard.mimeData();
        const bool hasText = data && data->hasText();
        const bool hasHtml = data && data->hasHtml();
        return QVariantMap{{QStringLiteral("text"), optionalText(hasText, hasText ? data->text() : QString())},
                           {QStringLiteral("html"), optionalText(hasHtml, hasHtml ? data->html() : QString())},
                           {QStringLiteral("htmlAvailable"), hasHtml}};
    }
    throw StateError(QStringLiteral("Unknown clipboard method ") + method);
}

void QtEditorClipboard::setText(const QString &text) { systemClipboard().setText(text); }

std::optional<QString> QtEditorClipboard::text()
{
    const QMimeData *data = systemClipboard().mimeData();
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

} // namespace orvel
