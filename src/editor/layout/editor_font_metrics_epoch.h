#pragma once

#include "core/utils/change_notifier.h"

#include <QMetaObject>
#include <QPointer>
#include <functional>

class QObject;

namespace orvel {

// Where changes of the system fonts are announced: the object that announces them (the
// running QGuiApplication) and how to subscribe to its announcement.
struct SystemFontChangeSource {
    QObject *notifier = nullptr;
    std::function<QMetaObject::Connection(QObject *notifier, std::function<void()> onChange)> subscribe;
};

// A counter that grows whenever measured text may have changed its metrics: when the
// document fonts finish loading and when the system fonts change. Every cached text
// measurement keeps the value it was made under. Each read first follows the current
// change source, so a replaced application moves the subscription along.
class EditorFontMetricsEpoch : public ChangeNotifier {
public:
    explicit EditorFontMetricsEpoch(std::function<SystemFontChangeSource()> currentSource);
    ~EditorFontMetricsEpoch() override;

    int value();
    // One step up; listeners hear of it.
    void advance();

    // While it lives, announcements of the source do not count: registering the document
    // faces announces each face, and the load itself advances once.
    class QuietScope {
    public:
        explicit QuietScope(EditorFontMetricsEpoch &epoch);
        ~QuietScope();
        QuietScope(const QuietScope &) = delete;
        QuietScope &operator=(const QuietScope &) = delete;

    private:
        EditorFontMetricsEpoch &_epoch;
    };

private:
    void _attachToCurrentSource();
    void _increase();

    std::function<SystemFontChangeSource()> _currentSource;
    QPointer<QObject> _attached;
    QObject *_attachedIdentity = nullptr;
    QMetaObject::Connection _connection;
    int _value = 0;
    int _quiet = 0;
};

// The process's epoch, attached to the running QGuiApplication's font database changes.
EditorFontMetricsEpoch &editorDocumentFontMetricsEpochListenable();
int editorDocumentFontMetricsEpoch();

} // namespace orvel
