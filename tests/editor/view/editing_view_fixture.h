#pragma once

#include "core/platform/in_memory_editor_clipboard.h"
#include "core/platform/platform_editor_clipboard.h"
#include "editor/view/editor_view_fixture.h"

#include <QTest>

namespace orvel::view_test {

// The in-memory clipboard an editing view writes to, made before the view.
struct ViewClipboard {
    ViewClipboard() : platform(memory, memory) {}
    InMemoryEditorClipboard memory;
    PlatformEditorClipboard platform;
};

// A view as the creator's document editor builds it: rich text, folding, replacing in the
// column named "Metin", over the in-memory clipboard or the given one. It holds the focus.
struct EditingView : ViewClipboard, ViewFixture {
    explicit EditingView(const QList<CreatorIdeaDocumentBlock> &blocks,
                         const std::function<void(CreatorEditorViewportConfiguration &)> &adjust = {},
                         QSize size = QSize(900, 600), PlatformEditorClipboard *systemClipboard = nullptr)
        : ViewFixture(
              blocks,
              [this, adjust, systemClipboard](CreatorEditorViewportConfiguration &configuration) {
                  configuration.richText = true;
                  configuration.allowReplace = true;
                  configuration.findScopeLabel = QStringLiteral("Metin");
                  configuration.clipboard = systemClipboard ? systemClipboard : &platform;
                  if (adjust)
                      adjust(configuration);
              },
              size)
    {
        focus();
    }

    // Presses a key where the focus is, as the keyboard does, and lets the frames run.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget *const focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : view.get(), key, modifiers);
        pump();
    }
    void type(const QString &text)
    {
        QWidget *const focused = QApplication::focusWidget();
        QTest::keyClicks(focused ? focused : view.get(), text);
        pump();
    }
    // The offscreen platform has no window manager to give the window back its activation
    // when a dialog over it closes.
    void focusEditorAgain()
    {
        QApplication::setActiveWindow(view.get());
        focus();
    }
    void select(int base, int extent)
    {
        controller().setSelection(EditorTextSelection::range(base, extent));
        pump();
    }
    template <class Widget>
    Widget *child(const char *name)
    {
        return view->findChild<Widget *>(QString::fromLatin1(name));
    }
};

} // namespace orvel::view_test
