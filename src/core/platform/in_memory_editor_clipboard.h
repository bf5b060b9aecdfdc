#pragma once

#include "core/platform/editor_clipboard_channel.h"

#include <functional>
#include <optional>

namespace orvel {

// A host for tests: a native side that keeps both forms in memory and answers the channel's
// methods as the desktop host does, and the toolkit's plain-text clipboard beside it.
// `removeNativeHandler` makes it a host without native code; `setNativeHandler` lets a test
// give any answer, or fail, in place of the native side.
class InMemoryEditorClipboard : public EditorClipboardChannel, public PlainTextClipboard {
public:
    using NativeHandler = std::function<QVariant(const QString &method, const QVariantMap &arguments)>;

    InMemoryEditorClipboard();

    QVariant invokeMethod(const QString &method, const QVariantMap &arguments = {}) override;
    void setText(const QString &text) override;
    std::optional<QString> text() override;

    void setNativeHandler(NativeHandler handler);
    void removeNativeHandler();

    // What the system clipboard holds.
    std::optional<QString> storedText;
    std::optional<QString> storedHtml;

private:
    QVariant answerAsHost(const QString &method, const QVariantMap &arguments);

    std::optional<NativeHandler> _handler;
};

} // namespace orvel
