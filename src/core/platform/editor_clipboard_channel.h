#pragma once

#include "core/errors/errors.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace orvel {

// No native handler is registered for the channel.
class MissingClipboardHandler : public OrvelError {
public:
    MissingClipboardHandler() : OrvelError(QStringLiteral("No native handler for orvel/editor_clipboard.")) {}
};

// The program's end of the channel "orvel/editor_clipboard" to the desktop host's native code,
// which keeps the plain-text and HTML forms on the system clipboard. Methods: "write" with
// {"text": text, "html": text or null}, answering a boolean; "read" without arguments,
// answering {"text": text or null, "html": text or null, "htmlAvailable": boolean}.
class EditorClipboardChannel {
public:
    static constexpr const char16_t *kName = u"orvel/editor_clipboard";

    virtual ~EditorClipboardChannel() = default;
    // The native side's answer; MissingClipboardHandler without a native handler, and the
    // native side's own errors as it reports them.
    virtual QVariant invokeMethod(const QString &method, const QVariantMap &arguments = {}) = 0;
};

// The UI toolkit's own clipboard for plain text.
class PlainTextClipboard {
public:
    virtual ~PlainTextClipboard() = default;
    virtual void setText(const QString &text) = 0;
    // Nothing when the clipboard holds no text.
    virtual std::optional<QString> text() = 0;
};

} // namespace orvel
