/*
 * Imitates a clipboard with two stored forms, text and HTML. Channel calls go through a
 * replaceable handler, which at first is answerAsHost, while setText and text reach the stored
 * values directly. Both routes therefore see the same contents until a test replaces the handler.
 */
#include "core/platform/in_memory_editor_clipboard.h"

namespace orvel {

InMemoryEditorClipboard::InMemoryEditorClipboard()
    : _handler([this](const QString &method, const QVariantMap &arguments) { return answerAsHost(method, arguments); })
{
}

QVariant InMemoryEditorClipboard::invokeMethod(const QString &method, const QVariantMap &arguments)
{
    if (!_handler)
        throw MissingClipboardHandler();
    return (*_handler)(method, arguments);
}

void InMemoryEditorClipboard::setText(const QString &text)
{
    storedText = text;
    // Without this, a later read would pair the new text with the HTML of an earlier copy.
    storedHtml.reset();
}

std::optional<QString> InMemoryEditorClipboard::text() { return storedText; }

void InMemoryEditorClipboard::setNativeHandler(NativeHandler handler) { _handler = std::move(handler); }

void InMemoryEditorClipboard::removeNativeHandler() { _handler.reset(); }

QVariant InMemoryEditorClipboard::answerAsHost(const QString &method, const QVariantMap &arguments)
{
    if (method == u"write") {
        storedText = arguments.value(QStringLiteral("text")).toString();
        const QVariant html = arguments.value(QStringLiteral("html"));
        // A missing key yields an invalid QVariant, which also counts as null, so a write without
        // HTML clears the old form.
        storedHtml = html.isNull() ? std::nullopt : std::optional<QString>(html.toString());
        return true;
    }
    if (method == u"read") {
        return QVariantMap{{QStringLiteral("text"), storedText ? QVariant(*storedText) : QVariant()},
                           {QStringLiteral("html"), storedHtml ? QVariant(*storedHtml) : QVariant()},
                           {QStringLiteral("htmlAvailable"), storedHtml.has_value()}};
    }
    throw StateError(QStringLiteral("Unknown clipboard method ") + method);
}

} // namespace orvel
