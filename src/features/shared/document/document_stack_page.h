#pragma once

#include <QWidget>

#include <memory>

class QPushButton;

namespace orvel {

class CreatorNativeDocumentEditor;
class DesktopUrlLauncher;
class EditorTransitionCoordinator;
class EditorTransitionMembership;
class PlatformEditorClipboard;
class QtEditorClipboard;

// A document opened as a page of the workspace's stack: a note, an idea's document. It learns its
// place in the window (the tab's pending save, the window's transitions) on its first show, and
// closing it is its pop.
class DocumentStackPage : public QWidget {
public:
    explicit DocumentStackPage(QWidget *parent = nullptr);
    ~DocumentStackPage() override;

    // The page's place in the window changed: it registers its save with the tab and joins the
    // window's transitions. Called by the host and on the first show.
    virtual void dependenciesChanged() = 0;
    // Whether the page may leave its stack now; a refusal starts the page's flush.
    virtual bool requestPop() = 0;
    // The editor of the column the user works in, while it is on screen.
    virtual CreatorNativeDocumentEditor *activeEditor() const = 0;
    // One of the page's editors came on screen. The first time the active column's does, the
    // document has opened, and its editor takes the keyboard.
    void editorShown(const CreatorNativeDocumentEditor &editor);
    // The page nearest above `widget`, or null.
    static DocumentStackPage *nearest(const QWidget *widget);

protected:
    void showEvent(QShowEvent *event) override;
    // Closing is the page's pop: refused until the page may leave.
    void closeEvent(QCloseEvent *event) override;
    // What the page shows after every show; the back button follows the stack, which learns of
    // the page only after building it.
    virtual void refreshShownState() = 0;
    // The flat "←" that leaves the nearest stack.
    QPushButton *makeBackButton(const QString &objectName);
    // The active column's editor takes the keyboard, unless the user has it elsewhere: only when
    // no widget of the window holds it, or the page does, or the page holding this one does
    // (just opened, before its document was there). After a dialog of the page closed.
    void handKeyboardToActiveEditor();

    bool _dependenciesKnown = false;
    // What the page's editors copy to and paste from, and what opens their links.
    std::unique_ptr<QtEditorClipboard> _clipboardChannel;
    std::unique_ptr<PlatformEditorClipboard> _clipboard;
    std::unique_ptr<DesktopUrlLauncher> _linkLauncher;

private:
    // Nothing of the window holds the keyboard, or the page or a page holding it does.
    bool _keyboardIsFree() const;

    bool _openedWithKeyboard = false;
};

// Leaves the window's transitions: the coordinator's listener goes, the membership is disposed,
// and both are dropped.
void leaveEditorTransitions(std::shared_ptr<EditorTransitionCoordinator> &coordinator, int listener,
                            std::unique_ptr<EditorTransitionMembership> &membership);

} // namespace orvel
