/*
 * Counts changes of font metrics and notifies listeners at each step. Reading or advancing the
 * count first moves the subscription to the current notifier. Steps come from advance or from the
 * notifier's announcements, which are ignored while a quiet scope is open.
 */
#include "editor/layout/editor_font_metrics_epoch.h"

#include <QGuiApplication>

namespace orvel {

EditorFontMetricsEpoch::EditorFontMetricsEpoch(std::function<SystemFontChangeSource()> currentSource)
    : _currentSource(std::move(currentSource))
{
}

// The subscribed callback captures this, so it must be cut off before the epoch is gone.
EditorFontMetricsEpoch::~EditorFontMetricsEpoch() { QObject::disconnect(_connection); }

int EditorFontMetricsEpoch::value()
{
    _attachToCurrentSource();
    return _value;
}

void EditorFontMetricsEpoch::advance()
{
    _attachToCurrentSource();
    _increase();
}

void EditorFontMetricsEpoch::_increase()
{
    // Raised before notifying, so listeners read the new value.
    ++_value;
    notifyListeners();
}

void EditorFontMetricsEpoch::_attachToCurrentSource()
{
    SystemFontChangeSource source = _currentSource();
    // A notifier that was destroyed and another created at the same address is a new one.
    if (source.notifier == _attachedIdentity && _attached == source.notifier)
        return;
    QObject::disconnect(_connection);
    _connection = {};
    // The QPointer turns null when its object dies while the raw pointer keeps the address, so
    // comparing both reveals a reused address.
    _attached = source.notifier;
    _attachedIdentity = source.notifier;
    if (source.notifier && source.subscribe)
        _connection = source.subscribe(source.notifier, [this] {
            if (_quiet == 0)
                _increase();
        });
}

EditorFontMetricsEpoch::QuietScope::QuietScope(EditorFontMetricsEpoch &epoch) : _epoch(epoch)
{
    _epoch._attachToCurrentSource();
    // A count rather than a flag, so nested scopes stay quiet until the last one ends.
    ++_epoch._quiet;
}

EditorFontMetricsEpoch::QuietScope::~QuietScope() { --_epoch._quiet; }

EditorFontMetricsEpoch &editorDocumentFontMetricsEpochListenable()
{
    static EditorFontMetricsEpoch epoch([] {
        return SystemFontChangeSource{
            .notifier = qGuiApp,
            .subscribe = [](QObject *notifier, std::function<void()> onChange) {
                // The notifier is also the context object, so Qt drops the connection when it is
                // destroyed.
                return QObject::connect(static_cast<QGuiApplication *>(notifier),
                                        &QGuiApplication::fontDatabaseChanged, notifier, std::move(onChange));
            }};
    });
    epoch.value(); // a first look attaches it
    return epoch;
}

int editorDocumentFontMetricsEpoch() { return editorDocumentFontMetricsEpochListenable().value(); }

} // namespace orvel
