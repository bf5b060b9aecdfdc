#pragma once

#include <QWidget>

#include <memory>

class QPushButton;

namespace orvel {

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

protected:
    void showEvent(QShowEvent *event) override;
    // Closing is the page's pop: refused until the page may leave.
    void closeEvent(QCloseEvent *event) override;
    // What the page shows after every show; the back button follows the stack, which learns of
    // the page only after building it.
    virtual void refreshShownState() = 0;
    // The flat "←" that leaves the nearest stack.
    QPushButton *makeBackButton(const QString &objectName);

    bool _dependenciesKnown = false;
    // What the page's editors copy to and paste from, and what opens their links.
    std::unique_ptr<QtEditorClipboard> _clipboardChannel;
    std::unique_ptr<PlatformEditorClipboard> _clipboard;
    std::unique_ptr<DesktopUrlLauncher> _linkLauncher;
};

// Leaves the window's transitions: the coordinator's listener goes, the membership is disposed,
// and both are dropped.
void leaveEditorTransitions(std::shared_ptr<EditorTransitionCoordinator> &coordinator, int listener,
                            std::unique_ptr<EditorTransitionMembership> &membership);

} // namespace orvel
