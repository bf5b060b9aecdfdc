/*
 * Builds the dialog that adds or edits an inventory record and carries its save through to an
 * answer. A submit checks the name and the custom fields, locks the form, registers it with the
 * pending saves and hands a draft to the save callback. The answer goes through a shared Pending,
 * which first tells the flushes that waited and then reaches _finished. That either pops the draft
 * or unlocks the form and shows the error. Pending lives apart from the dialog because the answer
 * may come after the dialog is gone.
 */
#include "features/creator/inventory/creator_device_editor_dialog.h"

#include "core/utils/text.h"
#include "ui/dialogs/orvel_dialog.h"
#include "ui/widgets/dialog_button_styles.h"
#include "ui/widgets/dialog_error_line.h"
#include "ui/widgets/orvel_icons.h"
#include "ui/workspace/desktop_tab_scope.h"
#include "ui/workspace/workspace_tab.h"
#include "features/creator/creator_custom_field_inputs.h"
#include "features/creator/creator_dialog_error.h"
#include "features/creator/creator_dialog_fields.h"
#include "features/shared/widgets/scrolling_dialog_frame.h"
#include "features/shared/document/text_styles.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The form is at most this wide; beyond the window's height it scrolls.
constexpr int kFormWidth = 420;
// The side margins count toward the width that _fit asks for: 420 + 24 + 24 = 468.
constexpr QMargins kDialogMargins{24, 24, 24, 20};

class CreatorDeviceEditor : public QDialog {
public:
    // Members are built in the order of their declaration. _input has to come first, since the
    // button text and the title read _input.initial, and _frame after the form and the two buttons
    // it is given.
    CreatorDeviceEditor(QWidget *root, CreatorDeviceEditorInput input, std::optional<qint64> saveScope,
                        DialogPop<CreatorDeviceDraft> pop)
        : QDialog(root), _input(std::move(input)), _saveScope(saveScope), _pop(std::move(pop)), _root(root),
          _form(new QWidget), _content(new QVBoxLayout(_form)), _cancel(new QPushButton(u"Vazgeç"_s)),
          _confirm(new QPushButton(_input.initial ? u"Kaydet"_s : u"Ekle"_s)), _name(new QLineEdit),
          _error(new QLabel),
          _frame(this, _input.initial ? u"Kaydı düzenle"_s : u"Kayıt ekle"_s, _form, {_cancel, _confirm}, kDialogMargins)
    {
        setObjectName(u"creator-device-editor"_s);
        _content->setContentsMargins(0, 0, 0, 0);
        _content->setSpacing(8);
        styleTextDialogAction(*_cancel);
        styleFilledDialogAction(*_confirm, false);
        const std::optional<CreatorDevice> &initial = _input.initial;
        // Kept apart from the combo box, so a record keeps its category even when no categories
        // were given and the box is not built.
        _categoryId = initial ? initial->categoryId() : std::nullopt;
        const QColor muted = palette().color(QPalette::PlaceholderText);

        _name->setObjectName(u"creator-device-name"_s);
        _name->setText(initial ? initial->name() : QString());
        _name->setPlaceholderText(u"Bir ad girin"_s);
        _name->setMinimumHeight(42);
        _name->addAction(orvelIcon(OrvelIcon::inventory, muted), QLineEdit::LeadingPosition);
        content()->addWidget(creatorDialogCaption(u"Kayıt adı"_s));
        content()->addWidget(_name);

        _buildDates(initial);
        if (!_input.categories.empty())
            _buildCategories();
        if (hasVisibleCreatorCustomFields(_input.customFields)) {
            auto *heading = new QLabel(u"Özel alanlar"_s);
            heading->setObjectName(u"creator-device-custom-heading"_s);
            heading->setFont(smallTitleFont(heading->font()));
            content()->addWidget(heading);
            _fields = new CreatorCustomFieldInputs(_input.customFields,
                                                   [this](const CreatorCustomFieldValueList &values) { _customValues = values; });
            content()->addWidget(_fields);
        }
        prepareDialogErrorLine(*_error, u"creator-device-editor-error"_s, palette());
        content()->addWidget(_error);
        content()->addStretch(1);

        _cancel->setObjectName(u"creator-device-editor-cancel"_s);
        _confirm->setObjectName(u"creator-device-editor-save"_s);
        connect(_cancel, &QPushButton::clicked, this, [this] {
            if (!_saving)
                reject();
        });
        connect(_confirm, &QPushButton::clicked, this, [this] { _submit(); });
        connect(_name, &QLineEdit::returnPressed, this, [this] { _submit(); });
        // Waits for the event loop, so the field takes the focus after the constructor is done.
        // With _name as context, the call is dropped if the field is gone by then.
        if (!initial)
            QTimer::singleShot(0, _name, [name = _name] { name->setFocus(); });
        _fit();
    }

    // The registered flush holds a bare `this`, so a dialog destroyed during a save has to leave
    // the registry before its members go. `saves` must still be valid here.
    ~CreatorDeviceEditor() override { _input.saves->unregisterEditor(this); }

    bool isSaving() const { return _saving; }

protected:
    void reject() override
    {
        // A back action while the save runs would drop the answer the form waits for.
        if (!_saving)
            QDialog::reject();
    }

private:
    QVBoxLayout *content() const { return _content; }

    // As tall as the form needs within the window, and again when the form grew or shrank.
    void _fit() { _frame.fit(_root, kFormWidth + kDialogMargins.left() + kDialogMargins.right()); }

    void _buildDates(const std::optional<CreatorDevice> &initial)
    {
        const bool hasDates = initial && (initial->dueDate() || initial->receivedDate());
        auto *toggle = new QToolButton;
        toggle->setObjectName(u"creator-device-dates"_s);
        toggle->setText(u"Tarihler"_s);
        toggle->setIcon(orvelIcon(OrvelIcon::event, palette().color(QPalette::ButtonText)));
        toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        toggle->setCheckable(true);
        toggle->setChecked(hasDates);
        toggle->setAutoRaise(true);
        content()->addWidget(toggle);
        _dates = new QWidget;
        _dates->setObjectName(u"creator-device-dates-body"_s);
        auto *rows = new QVBoxLayout(_dates);
        rows->setContentsMargins(0, 0, 0, 0);
        _due = new CreatorOptionalDateRow(u"creator-device-due"_s, u"Son teslim tarihi"_s, u"Son teslim tarihini seçin"_s,
                                          initial ? initial->dueDate() : std::nullopt);
        _received = new CreatorOptionalDateRow(u"creator-device-received"_s, u"İlk geliş tarihi"_s,
                                               u"İlk geliş tarihini seçin"_s,
                                               initial ? initial->receivedDate() : std::nullopt);
        _received->setLeadingIcon(OrvelIcon::history);
        rows->addWidget(_due);
        rows->addWidget(_received);
        _dates->setVisible(hasDates);
        content()->addWidget(_dates);
        // Folding hides the rows but clears nothing: _submit reads both days whether the section
        // is open or not.
        connect(toggle, &QToolButton::toggled, this, [this](bool open) {
            _dates->setVisible(open);
            _fit();
        });
    }

    void _buildCategories()
    {
        auto *category = new QComboBox;
        category->setObjectName(u"creator-device-category"_s);
        category->setMinimumHeight(40);
        category->addItem(orvelIcon(OrvelIcon::folder, palette().color(QPalette::ButtonText)), u"Kategorisiz"_s, QVariant());
        for (const CreatorDeviceCategory &each : _input.categories)
            if (each.id())
                category->addItem(each.name(), *each.id());
        // A category that is no longer listed shows as none but stays until the user chooses.
        category->setCurrentIndex(_categoryId ? std::max(0, category->findData(*_categoryId)) : 0);
        // `activated` comes from the user's choice, not from setCurrentIndex. With ids 3 and 5
        // listed and a record in 9, findData gives -1, index 0 is shown and 9 is still saved. It
        // also fires when the shown entry is picked again, which lets the user clear the 9.
        connect(category, &QComboBox::activated, this, [this, category](int index) {
            const QVariant value = category->itemData(index);
            _categoryId = value.isNull() ? std::nullopt : std::optional<qint64>(value.toLongLong());
        });
        content()->addWidget(creatorDialogCaption(u"Kategori"_s));
        content()->addWidget(category);
    }

    void _showError(const QString &message)
    {
        _error->setText(message);
        _error->show();
        _fit();
    }

    // Sets the flag that reject, the cancel button and _submit check, then switches the direct
    // children; Qt passes a disabled state on to what is nested in them.
    void _lock(bool saving)
    {
        _saving = saving;
        for (QWidget *part : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            part->setEnabled(!saving);
        if (_fields)
            _fields->setInputsEnabled(!saving);
    }

    void _submit()
    {
        if (_saving)
            return;
        // "  Lens " is saved as "Lens", and a name of blanks ends with an error before anything is
        // locked or registered.
        const QString name = trimUnicode(_name->text());
        if (name.isEmpty())
            return _showError(u"Kayıt adı yazın."_s);
        CreatorDeviceDraft draft{.name = name,
                                 .dueDate = _due->day(),
                                 .receivedDate = _received->day(),
                                 .categoryId = _categoryId,
                                 .customFields = {}};
        try {
            draft.customFields = _input.customFields.edits(_customValues);
        } catch (...) {
            return _showError(creatorDialogErrorMessage(std::current_exception()));
        }
        if (QWidget *focused = focusWidget())
            focused->clearFocus();
        _error->hide();
        _lock(true);
        // A new Pending for each attempt: a late second answer to a failed save finds its own one
        // marked answered and cannot end the retry.
        _pending = std::make_shared<Pending>();
        const QPointer<CreatorDeviceEditor> alive(this);
        // Registered before the save starts, because the save may answer at once. _finished would
        // then unregister first, and a later registration would stay behind.
        _input.saves->registerEditor(this, _flush, {}, _saveScope);
        // The answer holds Pending by itself, so waiting flushes get their result even when the
        // dialog is gone. `alive` is null in that case and _finished is skipped.
        const std::shared_ptr<Pending> pending = _pending;
        try {
            _input.save(draft, [alive, pending, draft](std::exception_ptr error) {
                if (pending->answered)
                    return;
                pending->answered = true;
                pending->error = error;
                // The list is emptied first and `answered` is already set, so a flush that arrives
                // during the loop gets its result directly and does not change the list being
                // walked.
                for (auto &waiting : std::exchange(pending->waiting, {}))
                    waiting(!error);
                if (alive)
                    alive->_finished(draft, error);
            });
        } catch (...) {
            // A throw counts as the answer, so a `done` that comes later is ignored.
            pending->answered = true;
            _finished(draft, std::current_exception());
        }
    }

    void _finished(const CreatorDeviceDraft &draft, std::exception_ptr error)
    {
        _input.saves->unregisterEditor(this);
        _pending.reset();
        // On success the form stays locked, so nothing can be submitted again while the dialog
        // closes. A failure unlocks it for another try.
        if (!error)
            return _pop(draft);
        _lock(false);
        _showError(creatorDialogErrorMessage(error));
    }

    // The save in flight, shared with its answer and the flushes that wait for it.
    struct Pending {
        // Needed beside `error`, since a null error can mean both stored and not answered yet.
        bool answered = false;
        std::exception_ptr error{};
        std::vector<std::function<void(bool)>> waiting;
    };

    CreatorDeviceEditorInput _input;
    std::optional<qint64> _saveScope;
    DialogPop<CreatorDeviceDraft> _pop;
    std::optional<qint64> _categoryId;
    CreatorCustomFieldValueList _customValues;
    bool _saving = false;
    std::shared_ptr<Pending> _pending;
    // Called to wait for the save. With none in flight it reports true, with an answered one its
    // result, and otherwise it queues `done` for the answer to call.
    const PendingEditorSaves::PendingFlush _flush = std::make_shared<const EditorFlush>(
        [this](std::function<void(bool)> done) {
            if (!_pending)
                return done(true);
            if (_pending->answered)
                return done(!_pending->error);
            _pending->waiting.push_back(std::move(done));
        });

    QWidget *_root;
    QWidget *_form;
    QVBoxLayout *_content;
    QPushButton *_cancel;
    QPushButton *_confirm;
    QLineEdit *_name;
    QLabel *_error;
    ScrollingDialogFrame _frame;
    QWidget *_dates = nullptr;
    CreatorOptionalDateRow *_due = nullptr;
    CreatorOptionalDateRow *_received = nullptr;
    CreatorCustomFieldInputs *_fields = nullptr;
};

} // namespace

QDialog *showCreatorDeviceEditor(QWidget *context, CreatorDeviceEditorInput input,
                                 std::function<void(std::optional<CreatorDeviceDraft>)> onResult)
{
    const std::shared_ptr<WorkspaceTab> tab = DesktopTabScope::maybeTabOf(context);
    const std::optional<qint64> scope = tab ? std::optional<qint64>(tab->id()) : std::nullopt;
    // The builder moves the input out, hence `mutable`, so it can serve one dialog only. The scope
    // is taken from the opener beforehand, as the dialog's parent is `root`, not `context`.
    return showOrvelDialog<CreatorDeviceDraft>(
        context,
        [input = std::move(input), scope](QWidget *root, DialogPop<CreatorDeviceDraft> pop) mutable -> QDialog * {
            return new CreatorDeviceEditor(root, std::move(input), scope, std::move(pop));
        },
        std::move(onResult), {.barrierDismissible = false});
}

} // namespace orvel
