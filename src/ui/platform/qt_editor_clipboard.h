#pragma once

#include "core/platform/editor_clipboard_channel.h"

namespace orvel {

// The desktop host's native side of "orvel/editor_clipboard" and the toolkit's plain-text
// clipboard, both over the application's QClipboard. A write offers the plain text and the HTML
// together in one QMimeData ("text/plain" and "text/html"), so a program that pastes takes the
// richer form it understands. Call on the UI thread of a QGuiApplication.
class QtEditorClipboard : public EditorClipboardChannel, public PlainTextClipboard {
public:
    QVariant invokeMethod(const QString &method, const QVariantMap &arguments = {}) override;
    void setText(const QString &text) override;
    std::optional<QString> text() override;
};

} // namespace orvel
