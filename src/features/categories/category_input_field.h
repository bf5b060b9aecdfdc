#pragma once

#include "ui/widgets/hinted_line_edit.h"

#include <functional>

class QAction;

namespace orvel {

class BusyCircle;

// The categories page's add line ("category-input"): a new-folder icon in front, and at its end
// the add button ("category-add", an upward arrow), which a progress circle replaces while a
// category is being added. Enter and the button hand the text to `submitted`.
class CategoryInputField : public HintedLineEdit {
public:
    explicit CategoryInputField(std::function<void()> submitted, QWidget *parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return _busy; }
    QAction *addAction() const { return _add; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _applyIcons();

    std::function<void()> _submitted;
    QAction *_leading;
    QAction *_add;
    BusyCircle *_busyCircle;
    bool _busy = false;
};

} // namespace orvel
