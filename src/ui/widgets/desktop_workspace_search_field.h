#pragma once

#include "ui/widgets/hinted_line_edit.h"

#include <QString>
#include <functional>

class QAction;

namespace orvel {

// The 40 px search box of a page header's secondary row. The page owns the field (its text and
// its focus) and the query: `onChanged` hears every edit, `onClear` the clear button, which
// shows while the page's query (`setQuery`) is not empty, whatever the field holds. A box too
// narrow for the hint shows its leading part ("Görev ara" without its shortcut).
class DesktopWorkspaceSearchField : public HintedLineEdit {
public:
    DesktopWorkspaceSearchField(const QString &fieldKey, const QString &hintText,
                                std::function<void(const QString &text)> onChanged, std::function<void()> onClear,
                                QWidget *parent = nullptr);

    void setQuery(const QString &query);

protected:
    void changeEvent(QEvent *event) override;

private:
    void _applyColors();

    QAction *_search;
    QAction *_clear;
    std::function<void(const QString &)> _onChanged;
    std::function<void()> _onClear;
};

} // namespace orvel
