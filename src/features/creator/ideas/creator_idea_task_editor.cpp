/*
 * Lets the user enter or change one checklist task in a dialog and hands the result back as a
 * draft. The constructor fills the fields from the task being edited, else from the defaults, else
 * from fixed values, and keeps the chosen priority in a member beside the combo box. The save
 * button and Enter in the title both lead to _submit, which either shows an error and stays open
 * or passes a draft to _pop. showOrvelDialog supplies that pop callback and receives onResult.
 */
#include "features/creator/ideas/creator_idea_task_editor.h"

#include "core/utils/text.h"
#include "ui/dialogs/orvel_dialog.h"
#include "ui/widgets/dialog_error_line.h"
#include "ui/widgets/orvel_icons.h"
#include "features/creator/creator_dialog_fields.h"
#include "features/shared/widgets/alert_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

class CreatorIdeaTaskEditor : public AlertDialog {
public:
    CreatorIdeaTaskEditor(QWidget *root, const std::optional<CreatorIdeaTaskDraft> &defaults,
                          const std::optional<CreatorIdeaTask> &initial, DialogPop<CreatorIdeaTaskDraft> pop)
        : AlertDialog(root, initial ? u"Görevi düzenle"_s : u"Görev ekle"_s, u"Vazgeç"_s,
                      initial ? u"Kaydet"_s : u"Ekle"_s),
          _pop(std::move(pop)), _title(new QLineEdit), _priority(new QComboBox), _error(new QLabel)
    {
        setObjectName(u"creator-idea-task-editor"_s);
        _title->setObjectName(u"creator-idea-task-title"_s);
        _title->setText(initial ? initial->title() : defaults ? defaults->title : QString());
        _title->setPlaceholderText(u"Örn. Video başlığını yaz"_s);
        _title->setMinimumHeight(42);
        _title->addAction(orvelIcon(OrvelIcon::taskAlt, palette().color(QPalette::PlaceholderText)),
                          QLineEdit::LeadingPosition);
        const qint64 priority = initial ? initial->priority() : defaults ? defaults->priority : 3;
        // The clamp also keeps the combo index below valid: a stored 9 becomes 5 and selects index
        // 4, a 0 becomes 1 and selects index 0.
        _priorityValue = std::clamp<qint64>(priority, 1, 5);
        _date = new CreatorOptionalDateRow(u"creator-idea-task-date"_s, u"Planlanan tarih"_s, u"Planlanan tarihi seçin"_s,
                                           initial ? initial->plannedDate() : defaults ? defaults->plannedDate : std::nullopt);
        _priority->setObjectName(u"creator-idea-task-priority"_s);
        _priority->setMinimumHeight(40);
        for (int value = 1; value <= 5; ++value)
            _priority->addItem(u"Öncelik "_s + QString::number(value), value);
        _priority->setCurrentIndex(int(_priorityValue) - 1);
        // QComboBox emits activated for a user's choice and not for setCurrentIndex, so
        // _priorityValue has to be set separately above. Index 0 is priority 1.
        connect(_priority, &QComboBox::activated, this, [this](int index) { _priorityValue = index + 1; });
        prepareDialogErrorLine(*_error, u"creator-idea-task-editor-error"_s, palette());
        content()->addWidget(creatorDialogCaption(u"Görev adı"_s));
        content()->addWidget(_title);
        content()->addWidget(creatorDialogCaption(u"Öncelik"_s));
        content()->addWidget(_priority);
        content()->addWidget(_date);
        content()->addWidget(_error);
        cancelButton()->setObjectName(u"creator-idea-task-editor-cancel"_s);
        confirmButton()->setObjectName(u"creator-idea-task-editor-save"_s);
        connect(cancelButton(), &QPushButton::clicked, this, &QDialog::reject);
        connect(confirmButton(), &QPushButton::clicked, this, [this] { _submit(); });
        connect(_title, &QLineEdit::returnPressed, this, [this] { _submit(); });
        // A zero timer runs once control is back in the event loop, after the constructor has
        // finished. With _title as the context object, the call is dropped if the field is
        // destroyed first.
        QTimer::singleShot(0, _title, [title = _title] { title->setFocus(); });
    }

private:
    void _submit()
    {
        // The trimmed text is both what is tested and what is returned, so a title of spaces
        // counts as empty and outer spaces never reach the draft.
        const QString title = trimUnicode(_title->text());
        if (title.isEmpty()) {
            _error->setText(u"Görev adı yazın."_s);
            _error->show();
            return;
        }
        _pop(CreatorIdeaTaskDraft{.title = title, .priority = _priorityValue, .plannedDate = _date->day()});
    }

    DialogPop<CreatorIdeaTaskDraft> _pop;
    // Stays within 1 to 5 and equals the combo box index plus one; _submit reads this and not the
    // combo box.
    qint64 _priorityValue = 3;
    QLineEdit *_title;
    QComboBox *_priority;
    CreatorOptionalDateRow *_date = nullptr;
    QLabel *_error;
};

} // namespace

QDialog *showCreatorIdeaTaskEditor(QWidget *context, const std::optional<CreatorIdeaTaskDraft> &defaults,
                                   const std::optional<CreatorIdeaTask> &initial,
                                   std::function<void(std::optional<CreatorIdeaTaskDraft>)> onResult)
{
    // The factory lambda captures copies of defaults and initial, so it does not depend on the
    // caller's references staying alive.
    return showOrvelDialog<CreatorIdeaTaskDraft>(
        context,
        [defaults, initial](QWidget *root, DialogPop<CreatorIdeaTaskDraft> pop) -> QDialog * {
            return new CreatorIdeaTaskEditor(root, defaults, initial, std::move(pop));
        },
        std::move(onResult));
}

} // namespace orvel
