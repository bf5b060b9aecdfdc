/*
 * Shows the modal form that adds a content idea or edits an existing one. The chosen status and
 * custom stage live in two fields, and the combo boxes are redrawn from them after each choice, so
 * the two boxes cannot drift apart. Submitting checks the title, gathers the custom field edits
 * into a draft and hands it to the caller's save function. The dialog closes with that draft only
 * after the save has returned; an exception leaves the form open with its message.
 */
#include "features/creator/ideas/creator_idea_editor_dialog.h"

#include "core/utils/enum_table.h"
#include "core/utils/text.h"
#include "ui/dialogs/orvel_dialog.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/dialog_error_line.h"
#include "ui/widgets/orvel_icons.h"
#include "features/creator/creator_custom_field_inputs.h"
#include "features/creator/creator_dialog_error.h"
#include "features/creator/creator_dialog_fields.h"
#include "features/shared/widgets/alert_dialog.h"
#include "features/shared/document/text_styles.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The order here is the row order of the status box: the selection handler reads this array by
// row, and _refresh turns a status back into its position. Production, for example, is row 2 in
// both directions. A status missing here would have no row to select.
constexpr CreatorContentStatus kStatuses[] = {CreatorContentStatus::idea, CreatorContentStatus::planned,
                                              CreatorContentStatus::production, CreatorContentStatus::published,
                                              CreatorContentStatus::completed};

// A stage the list offers, with whether it is archived.
struct ListedStage {
    QString syncId;
    QString name;
    CreatorContentStatus baseStatus;
    bool archived;
};

class CreatorIdeaEditor : public AlertDialog {
public:
    // The base class is initialised before the members, so the title and button texts read
    // input.initial before _input moves it away.
    CreatorIdeaEditor(QWidget *root, CreatorIdeaEditorInput input, DialogPop<CreatorIdeaDraft> pop)
        : AlertDialog(root, input.initial ? u"İçerik fikrini düzenle"_s : u"İçerik fikri ekle"_s, u"Vazgeç"_s,
                      input.initial ? u"Kaydet"_s : u"Ekle"_s),
          _input(std::move(input)), _pop(std::move(pop)), _title(new QLineEdit), _status(new QComboBox),
          _stage(new QComboBox), _error(new QLabel)
    {
        setObjectName(u"creator-idea-editor"_s);
        const std::optional<CreatorContentIdea> &initial = _input.initial;
        _statusValue = initial ? initial->status() : CreatorContentStatus::idea;
        _stageSyncId = initial ? initial->productionStageSyncId() : std::nullopt;
        const QColor muted = palette().color(QPalette::PlaceholderText);

        _title->setObjectName(u"creator-idea-title"_s);
        _title->setText(initial ? initial->title() : QString());
        _title->setPlaceholderText(u"Örn. Yeni ürün karşılaştırması"_s);
        _title->setMinimumHeight(42);
        _title->addAction(orvelIcon(OrvelIcon::lightBulb, muted), QLineEdit::LeadingPosition);
        content()->addWidget(creatorDialogCaption(u"İçerik fikri"_s));
        content()->addWidget(_title);
        // The device name is only displayed here; the draft does not carry it.
        if (_input.linkedDeviceName) {
            auto *note = new QLabel(u"Envanter kaydına ekleniyor: "_s + *_input.linkedDeviceName);
            note->setObjectName(u"creator-idea-linked-device"_s);
            note->setWordWrap(true);
            note->setStyleSheet(u"QLabel { border-radius: 8px; padding: 8px 10px; background: %1; }"_s.arg(
                mixColors(palette().color(QPalette::Base), OrvelTheme::primary(), 0.18).name()));
            content()->addWidget(note);
        }
        _status->setObjectName(u"creator-idea-base-status"_s);
        _status->setMinimumHeight(40);
        for (const CreatorContentStatus status : kStatuses)
            _status->addItem(label(status), int(status));
        // Qt emits activated only for a choice by the user, so the index changes in _refresh do
        // not come back here. Picking a base status drops the custom stage, even when the same
        // status is picked again.
        connect(_status, &QComboBox::activated, this, [this](int index) {
            _statusValue = kStatuses[index];
            _stageSyncId.reset();
            _refresh();
        });
        content()->addWidget(creatorDialogCaption(u"Aşama"_s));
        content()->addWidget(_status);
        _stageCaption = creatorDialogCaption(u"Özel üretim aşaması"_s);
        _stage->setObjectName(u"creator-idea-production-stage"_s);
        _stage->setMinimumHeight(40);
        connect(_stage, &QComboBox::activated, this, [this](int index) {
            const QVariant value = _stage->itemData(index);
            // The default row carries a null value, which stands for no custom stage and leaves
            // the status as it was.
            if (value.isNull()) {
                _stageSyncId.reset();
            } else {
                _stageSyncId = value.toString();
                // A custom stage brings its base status along: picking one based on production
                // also moves the status box to production. The new id must be set before this
                // loop, because _listedStages depends on it.
                for (const ListedStage &stage : _listedStages())
                    if (stage.syncId == *_stageSyncId)
                        _statusValue = stage.baseStatus;
            }
            _refresh();
        });
        content()->addWidget(_stageCaption);
        content()->addWidget(_stage);

        _date = new CreatorOptionalDateRow(u"creator-idea-date"_s, u"İçerik tarihi"_s, u"İçerik tarihini seçin"_s,
                                           initial ? initial->plannedDate() : std::nullopt);
        content()->addWidget(_date);

        // Without visible custom fields _fields stays null and _customValues stays empty, so
        // edits() receives an empty list on submit.
        if (hasVisibleCreatorCustomFields(_input.customFields)) {
            auto *heading = new QLabel(u"Özel alanlar"_s);
            heading->setFont(smallTitleFont(heading->font()));
            content()->addWidget(heading);
            _fields = new CreatorCustomFieldInputs(_input.customFields,
                                                   [this](const CreatorCustomFieldValueList &values) { _customValues = values; });
            content()->addWidget(_fields);
        }
        prepareDialogErrorLine(*_error, u"creator-idea-editor-error"_s, palette());
        content()->addWidget(_error);

        cancelButton()->setObjectName(u"creator-idea-editor-cancel"_s);
        confirmButton()->setObjectName(u"creator-idea-editor-save"_s);
        connect(cancelButton(), &QPushButton::clicked, this, &QDialog::reject);
        connect(confirmButton(), &QPushButton::clicked, this, [this] { _submit(); });
        connect(_title, &QLineEdit::returnPressed, this, [this] { _submit(); });
        _refresh();
        // The focus waits for the next turn of the event loop. With the title field as context,
        // the call is dropped if the field is destroyed first.
        QTimer::singleShot(0, _title, [title = _title] { title->setFocus(); });
    }

private:
    std::vector<ListedStage> _listedStages() const
    {
        std::vector<ListedStage> listed;
        bool known = false;
        for (const CreatorProductionStage &stage : _input.stages) {
            if (!stage.syncId())
                continue;
            const bool selected = stage.syncId() == _stageSyncId;
            known = known || selected;
            // An archived stage is offered only while it is the selected one, so an idea keeps its
            // stage, but the row disappears once another choice is made.
            if (!stage.isArchived() || selected)
                listed.push_back({*stage.syncId(), stage.name(), stage.baseStatus(), stage.isArchived()});
        }
        // The assigned stage may be absent from the input. It is then listed under its stored
        // name, or a generic one, and marked archived. Without this row the box would show the
        // default while the draft still carried the stage id. Its base is the current status, so
        // picking it changes no status.
        if (_stageSyncId && !known) {
            const QString name = _input.initial && _input.initial->productionStageName()
                                     ? *_input.initial->productionStageName()
                                     : u"Atanan aşama"_s;
            listed.push_back({*_stageSyncId, name, _statusValue, true});
        }
        return listed;
    }

    void _refresh()
    {
        _status->setCurrentIndex(int(std::ranges::find(kStatuses, _statusValue) - std::begin(kStatuses)));
        const std::vector<ListedStage> stages = _listedStages();
        // The rows are rebuilt each time, since the default row names the current status and the
        // selection decides which archived stages appear.
        _stage->clear();
        _stage->addItem(u"Varsayılan · "_s + label(_statusValue), QVariant());
        for (const ListedStage &stage : stages)
            _stage->addItem(stage.archived ? stage.name + u" · Arşivli"_s : stage.name, stage.syncId);
        // findData returns -1 for an id without a row; max turns that into row 0, the default.
        _stage->setCurrentIndex(_stageSyncId ? std::max(0, _stage->findData(*_stageSyncId)) : 0);
        _stageCaption->setVisible(!stages.empty());
        _stage->setVisible(!stages.empty());
    }

    void _showError(const QString &message)
    {
        _error->setText(message);
        _error->show();
    }

    void _submit()
    {
        // The flag is cleared only when the save fails, so after a successful save a second submit
        // does nothing.
        if (_saving)
            return;
        const QString title = trimUnicode(_title->text());
        if (title.isEmpty())
            return _showError(u"İçerik fikri yazın."_s);
        CreatorIdeaDraft draft{.title = title,
                               .status = _statusValue,
                               .plannedDate = _date->day(),
                               .productionStageSyncId = _stageSyncId,
                               .customFields = {}};
        // Collecting the edits can throw. This happens before the form is locked, so the error
        // path has nothing to unlock.
        try {
            draft.customFields = _input.customFields.edits(_customValues);
        } catch (...) {
            return _showError(creatorDialogErrorMessage(std::current_exception()));
        }
        // The save runs to its end in this call; the form stays locked meanwhile.
        _saving = true;
        _error->hide();
        setEnabled(false);
        // The dialog may be destroyed while the save runs. The pointer then becomes null, and both
        // paths below check it before touching a member.
        const QPointer<CreatorIdeaEditor> alive(this);
        try {
            _input.save(draft);
        } catch (...) {
            if (!alive)
                return;
            // The form is unlocked with its entries intact, so the user can correct them and
            // submit again.
            _saving = false;
            setEnabled(true);
            return _showError(creatorDialogErrorMessage(std::current_exception()));
        }
        if (alive)
            _pop(std::move(draft));
    }

    CreatorIdeaEditorInput _input;
    DialogPop<CreatorIdeaDraft> _pop;
    CreatorContentStatus _statusValue;
    // Empty means the default stage of _statusValue.
    std::optional<QString> _stageSyncId;
    CreatorCustomFieldValueList _customValues;
    bool _saving = false;

    QLineEdit *_title;
    QComboBox *_status;
    QLabel *_stageCaption = nullptr;
    QComboBox *_stage;
    CreatorOptionalDateRow *_date = nullptr;
    CreatorCustomFieldInputs *_fields = nullptr;
    QLabel *_error;
};

} // namespace

// The input is moved into the builder and from there into the dialog, which is why the lambda is
// mutable; it can build a filled form only once.
QDialog *showCreatorIdeaEditor(QWidget *context, CreatorIdeaEditorInput input,
                               std::function<void(std::optional<CreatorIdeaDraft>)> onResult)
{
    return showOrvelDialog<CreatorIdeaDraft>(
        context,
        [input = std::move(input)](QWidget *root, DialogPop<CreatorIdeaDraft> pop) mutable -> QDialog * {
            return new CreatorIdeaEditor(root, std::move(input), std::move(pop));
        },
        std::move(onResult), {.barrierDismissible = false});
}

} // namespace orvel
