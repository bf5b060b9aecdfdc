#pragma once

#include <QList>
#include <QString>

class QDialog;
class QWidget;

namespace orvel {

// One entry of the editor's shortcut list: its keys as stored ("Mod" for the command key,
// "Heading" for the heading chord) and what they do.
struct CreatorEditorShortcut {
    QString keys;
    QString description;
};

struct CreatorEditorShortcutGroup {
    QString title;
    QList<CreatorEditorShortcut> shortcuts;
};

// The fixed list the reference shows; it does not read the editor's bindings.
const QList<CreatorEditorShortcutGroup> &creatorEditorShortcutGroups();

// The keys as shown: "Heading" becomes "Ctrl+Shift", then "Mod" becomes "Ctrl".
QString creatorEditorShortcutKeys(const QString &stored);

// Opens "Klavye kısayolları" ("creator-editor-shortcuts") over the window of `context`.
QDialog *showCreatorEditorShortcuts(QWidget *context);

} // namespace orvel
