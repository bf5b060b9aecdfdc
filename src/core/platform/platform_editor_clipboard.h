#pragma once

#include "core/platform/editor_clipboard_channel.h"
#include "core/platform/editor_clipboard_data.h"

namespace orvel {

// Writes and reads the editor's plain-text and HTML forms through the native channel, with the
// toolkit's plain-text clipboard as fallback where the host has no native handler. Stateless
// apart from the two ends it is given; wrong answer shapes degrade, they never fail.
class PlatformEditorClipboard {
public:
    PlatformEditorClipboard(EditorClipboardChannel &channel, PlainTextClipboard &plainText);

    // Whether the clipboard now holds the forms asked for; without a native handler only the
    // text is written, so asking for HTML answers false.
    bool write(const EditorClipboardData &data);
    EditorClipboardData read();

private:
    EditorClipboardChannel &_channel;
    PlainTextClipboard &_plainText;
};

} // namespace orvel
