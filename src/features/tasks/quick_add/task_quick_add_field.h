#pragma once

#include "domain/models/category.h"
#include "domain/models/creator/creator_platform.h"
#include "features/tasks/quick_add/task_quick_add.h"
#include "features/tasks/quick_add/task_quick_add_field_options.h"
#include "ui/widgets/hinted_line_edit.h"

#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

class QAction;

namespace orvel {

class BusyCircle;

// The tasks page's quick-add line ("task-input", 46 px high): while a leading token «<…» is
// open it lists the categories, platforms and tags that fit (Up and Down move the highlight,
// Escape hides the list, a click, Tab or Enter takes the highlighted one and writes «<Label> »
// over the token). Every pick is remembered by the token's index until the field is cleared.
// Enter without a list hands the text to the page; so does the add button at its end, which a
// progress circle replaces while the page adds a task. A field too narrow for its hint shows
// "Yeni görev" alone.
class TaskQuickAddField : public HintedLineEdit {
public:
    struct Callbacks {
        std::function<void(const QString &text)> submitted;
        std::function<void(const TaskQuickAddSelections &selections)> selectionsChanged;
        std::function<void()> addPressed;
    };

    explicit TaskQuickAddField(Callbacks callbacks, QWidget *parent = nullptr);
    ~TaskQuickAddField() override;

    void setChoices(std::vector<Category> categories, std::vector<CreatorPlatform> platforms,
                    std::vector<TaskQuickAddTag> tags);
    void setBusy(bool busy);

    const TaskQuickAddSelections &selections() const { return _selections; }
    // The suggestions on offer for the text as it stands (none while the list is hidden).
    std::vector<TaskQuickAddSuggestion> shownOptions() const;
    // The list, once it has been shown at least once.
    TaskQuickAddFieldOptions *optionsList() const { return _options; }

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _textChanged(const QString &text);
    void _refreshOptions();
    void _hideOptions();
    bool _offersOptions() const;
    void _selectTarget(int row);
    void _applyIcons();
    void _placeBusyCircle();

    Callbacks _callbacks;
    std::vector<Category> _categories;
    std::vector<CreatorPlatform> _platforms;
    std::vector<TaskQuickAddTag> _tags;
    TaskQuickAddSelections _selections;
    QPointer<TaskQuickAddFieldOptions> _options;
    bool _dismissed = false; // Escape hid the list until the text changes
    bool _busy = false;
    QAction *_leading;
    QAction *_add;
    BusyCircle *_busyCircle;
};

// Where the leading token still open in `text` stands: its index among the leading tokens and
// the position of its "<"; nothing when every token is closed or the title has begun.
struct TaskQuickAddOpenToken {
    int index = 0;
    qsizetype start = 0;
    bool operator==(const TaskQuickAddOpenToken &) const = default;
};
std::optional<TaskQuickAddOpenToken> taskQuickAddOpenToken(const QString &text);

} // namespace orvel
