#pragma once

#include "editor/controller/editor_document_controller.h"
#include "editor/session/in_memory_document_editing_session.h"
#include "editor/view/creator_editor_viewport.h"
#include "editor/viewport/editor_viewport_memory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QTest>
#include <functional>
#include <memory>

namespace orvel::view_test {

inline Instant fixedNow() { return Instant::local(2024, 5, 6, 9, 30); }

// One column's session and its editor view, shown and focused in a window of its own.
class ViewFixture {
public:
    explicit ViewFixture(const QList<CreatorIdeaDocumentBlock> &blocks,
                         const std::function<void(CreatorEditorViewportConfiguration &)> &adjust = {},
                         QSize size = QSize(900, 600))
        : session(std::make_unique<InMemoryDocumentEditingSession>(
              std::make_unique<EditorDocumentController>(blocks, EditorControllerOptions{.clock = fixedNow})))
    {
        CreatorEditorViewportConfiguration base;
        base.foldingEnabled = true;
        base.colors = CreatorEditorViewportColors::fromPalette(QApplication::palette());
        base.onMessage = [this](const QString &message) { messages.append(message); };
        CreatorEditorViewportConfiguration configuration = creatorEditorViewportConfigurationFor(*session, base);
        if (adjust)
            adjust(configuration);
        view = std::make_unique<CreatorEditorViewport>(configuration);
        view->resize(size);
        view->show();
        view->activateWindow();
        QApplication::setActiveWindow(view.get());
        pump();
    }

    EditorDocumentController &controller() { return session->document(); }

    // Runs the event loop until the view's frames and the preparation frames are done.
    void pump()
    {
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
    }

    // Runs frames until `done` holds; false when it did not within `milliseconds`.
    bool pumpUntil(const std::function<bool()> &done, int milliseconds = 20000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > milliseconds)
                return false;
            QApplication::processEvents();
        }
        pump();
        return true;
    }

    void focus()
    {
        view->setFocus(Qt::OtherFocusReason);
        pump();
    }

    // Key presses that type `text`, one character each; QTest's own clicks know only ASCII.
    void type(const QString &text)
    {
        for (const QChar character : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
            QApplication::sendEvent(view.get(), &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(character));
            QApplication::sendEvent(view.get(), &release);
        }
    }

    void setPaperMode(bool paperMode)
    {
        CreatorEditorViewportConfiguration configuration = view->configuration();
        configuration.paperMode = paperMode;
        view->setConfiguration(configuration);
        pump();
    }

    // The status badge's text while it is shown; empty otherwise.
    QString badgeText() const
    {
        const auto *badge = view->viewport()->findChild<QLabel *>(QStringLiteral("editor-a4-preparation-status"));
        return badge && badge->isVisible() ? badge->text() : QString();
    }

    QImage grab() { return view->viewport()->grab().toImage(); }

    std::unique_ptr<InMemoryDocumentEditingSession> session;
    std::unique_ptr<CreatorEditorViewport> view;
    QStringList messages;
};

// The rectangles of the paint events a widget and its children get.
class PaintRecorder : public QObject {
public:
    void watch(QWidget *widget)
    {
        widget->installEventFilter(this);
        for (QWidget *child : widget->findChildren<QWidget *>())
            child->installEventFilter(this);
    }

    QHash<QObject *, QList<QRect>> rects;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            rects[watched].append(static_cast<QPaintEvent *>(event)->rect());
        return false;
    }
};

} // namespace orvel::view_test
