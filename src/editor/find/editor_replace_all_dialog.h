#pragma once

#include "editor/actions/editor_action_host.h"

#include <QDialog>
#include <functional>

namespace orvel {

// The confirmation before every match of a column is replaced: its title, the scope, the
// count, the query and the replacement, in a body that scrolls when long. Accepted only by
// its confirm button ("creator-replace-all-confirm").
class EditorReplaceAllDialog : public QDialog {
public:
    EditorReplaceAllDialog(const EditorReplaceAllConfirmation &confirmation, QWidget *parent);
};

// Opens the dialog over the window of `context`, modal to it; `answer` gets true once when
// it is confirmed, false when it ends any other way. The dialog deletes itself after.
void presentEditorReplaceAllDialog(QWidget *context, const EditorReplaceAllConfirmation &confirmation,
                                   std::function<void(bool confirmed)> answer);

} // namespace orvel
