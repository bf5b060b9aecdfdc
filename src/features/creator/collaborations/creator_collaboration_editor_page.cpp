/*
 * Builds the form for adding or editing one collaboration and shows it as a page of the nearest
 * page stack, or as a dialog when there is none. The form is compared as a whole with a baseline
 * snapshot, and that comparison, together with two dirty flags for links and custom fields, drives
 * the status line, the buttons and the question asked on closing. Edits only mark the form as
 * changed; storing happens when the save or retry button runs the save callback handed in. A
 * successful save moves the baseline forward, while a failure keeps the draft and shows the
 * message. The editor ends through one closing step, which unregisters it before telling its host.
 */
#include "features/creator/collaborations/creator_collaboration_editor_page.h"

#include "core/utils/text.h"
#include "services/recovery/pending_editor_saves.h"
#include "ui/dialogs/orvel_date_picker.h"
#include "ui/dialogs/orvel_dialog.h"
#include "ui/widgets/dialog_error_line.h"
#include "ui/widgets/orvel_icons.h"
#include "ui/workspace/workspace_page_stack.h"
#include "ui/workspace/workspace_route.h"
#include "features/creator/collaborations/creator_collaboration_texts.h"
#include "features/creator/creator_custom_field_inputs.h"
#include "features/creator/creator_dialog_error.h"
#include "features/creator/creator_dialog_fields.h"
#include "features/creator/creator_page_button.h"
#include "features/shared/planner/task_confirmation.h"
#include "features/shared/document/text_styles.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// These codes are stored as item data in the payment list, and their order here is the order of
// the menu.
constexpr const char *kPaymentCodes[] = {"unpaid", "partial", "paid"};

// The values index the text table in _refresh, so their order must match that table: untouched is
// 0 and failed is 3.
enum class SaveState { untouched, dirty, saved, failed };

// The form as the user wrote it: the title untrimmed, so a trailing blank is a change.
struct DraftSnapshot {
    // Compared exactly as typed; trimming happens only when the title is checked for emptiness or
    // handed to the save callback.
    QString title;
    std::optional<QString> statusSyncId;
    CreatorCollaborationDetails details;
    // Compares the title, the status and the details member by member, so a field added to this
    // struct takes part in change detection by itself.
    bool operator==(const DraftSnapshot &other) const = default;
};

// Maps blank input to "no value": "  Ada " becomes "Ada", while "   " becomes nullopt, so an
// optional field holding only blanks equals an empty one.
std::optional<QString> nullable(const QString &text)
{
    const QString trimmed = trimUnicode(text);
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

QString orEmpty(const std::optional<QString> &value) { return value.value_or(QString()); }

// Owns the draft and its save cycle. Its three guard flags keep the cycle in order: _saving blocks
// a second save or a close during a save, _asking blocks a second discard question, and _discarded
// blocks saving once the draft was given up.
class CreatorCollaborationEditor : public QDialog {
public:
    // Builds the widgets from top to bottom, and the order matters: the text fields are filled
    // before their change signals are connected, the baseline is read from the finished form, and
    // _refresh runs last because it touches nearly all of them.
    CreatorCollaborationEditor(QWidget *root, CreatorCollaborationEditorInput input, DialogPop<bool> pop)
        : QDialog(root), _input(std::move(input)), _pop(std::move(pop)), _collaboration(_input.initial)
    {
        setObjectName(u"creator-collaboration-editor"_s);
        setWindowTitle(_collaboration ? u"İş birliğini düzenle"_s : u"İş birliği ekle"_s);
        setMaximumWidth(680);
        // A new collaboration starts from empty details, so the code below fills its fields the
        // same way for both cases.
        const CreatorCollaborationDetails details =
            _collaboration ? _collaboration->details() : CreatorCollaborationDetails{.notes = QString()};
        _statusSyncId = _collaboration ? _collaboration->statusSyncId() : std::nullopt;
        _paymentStatus = details.paymentStatus;

        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(32, 24, 32, 24);
        auto *header = new QHBoxLayout;
        auto *title = new QLabel(windowTitle());
        title->setFont(smallTitleFont(title->font()));
        header->addWidget(title, 1);
        _closeButton = new OrvelIconButton(OrvelIcon::close, u"Kapat"_s);
        _closeButton->setObjectName(u"creator-collaboration-close"_s);
        connect(_closeButton, &QToolButton::clicked, this, [this] { _handleClose(); });
        header->addWidget(_closeButton);
        outer->addLayout(header);

        auto *form = new QWidget;
        _form = new QVBoxLayout(form);
        _form->setContentsMargins(0, 0, 0, 0);
        _title = _line(u"creator-collaboration-title"_s, u"Başlık"_s, _collaboration ? _collaboration->title() : QString());
        _title->setMaxLength(500);
        _titleError = _errorLabel(u"creator-collaboration-title-error"_s);
        _form->addWidget(_titleError);
        _status = new QComboBox;
        _status->setObjectName(u"creator-collaboration-status"_s);
        _form->addWidget(creatorDialogCaption(u"Durum"_s));
        _form->addWidget(_status);
        _statusError = _errorLabel(u"creator-collaboration-status-error"_s);
        _form->addWidget(_statusError);
        _fillStatuses();
        // The activated signal comes only from a user's choice, not from setCurrentIndex, so
        // filling the list does not mark the form as changed. It also fires when the same entry is
        // picked again, hence the comparison before anything is stored.
        connect(_status, &QComboBox::activated, this, [this](int index) {
            const QVariant value = _status->itemData(index);
            const std::optional<QString> picked = value.isNull() ? std::nullopt : std::optional(value.toString());
            if (picked != _statusSyncId) {
                _statusSyncId = picked;
                _scheduleSave();
            }
        });

        // The section opens unfolded when one of its fields already has a value, so stored data is
        // not hidden behind a closed header.
        _section(u"creator-collaboration-details"_s, u"Ayrıntılar"_s,
                 details.contactName || details.organization || details.dueDate || !details.notes.isEmpty());
        _contact = _line(u"creator-collaboration-contact"_s, u"İletişim kişisi"_s, orEmpty(details.contactName));
        _organization = _line(u"creator-collaboration-organization"_s, u"Kuruluş"_s, orEmpty(details.organization));
        auto *notesCaption = creatorDialogCaption(u"Notlar"_s);
        _form->addWidget(notesCaption);
        // _line registers its own widgets with the open section; those created by hand, like this
        // caption and the notes box, must be added here or they would stay visible when the
        // section folds.
        _sectionWidgets.push_back(notesCaption);
        _notes = new QPlainTextEdit(details.notes);
        _notes->setObjectName(u"creator-collaboration-notes"_s);
        // Four lines of text plus 16 pixels: with a line spacing of 17 the box is 84 pixels high.
        _notes->setFixedHeight(_notes->fontMetrics().lineSpacing() * 4 + 16);
        _form->addWidget(_notes);
        _sectionWidgets.push_back(_notes);
        _dueDate = _line(u"creator-collaboration-due-date"_s, u"Son tarih"_s, orEmpty(details.dueDate));
        _dueDate->setPlaceholderText(u"YYYY-AA-GG"_s);
        // Must follow the creation of the due date field and come before _closeSection, because it
        // swaps the entry in the section's widget list that _closeSection then copies.
        _addDueDatePicker();
        _dateError = _errorLabel(u"creator-collaboration-due-date-error"_s);
        // The error lines are laid out in the section but not registered with it, so folding the
        // section leaves a shown error visible.
        _form->addWidget(_dateError);
        _closeSection();

        _section(u"creator-collaboration-payment"_s, u"Ödeme"_s,
                 details.amount || details.currencyCode || details.paymentStatus);
        _amount = _line(u"creator-collaboration-amount"_s, u"Tutar"_s, orEmpty(details.amount));
        _amountError = _errorLabel(u"creator-collaboration-amount-error"_s);
        _form->addWidget(_amountError);
        _currency = _line(u"creator-collaboration-currency"_s, u"Para birimi"_s, orEmpty(details.currencyCode));
        _currencyError = _errorLabel(u"creator-collaboration-currency-error"_s);
        _form->addWidget(_currencyError);
        _payment = new QComboBox;
        _payment->setObjectName(u"creator-collaboration-payment-status"_s);
        auto *paymentCaption = creatorDialogCaption(u"Ödeme durumu"_s);
        _form->addWidget(paymentCaption);
        _form->addWidget(_payment);
        _sectionWidgets.push_back(paymentCaption);
        _sectionWidgets.push_back(_payment);
        _paymentError = _errorLabel(u"creator-collaboration-payment-status-error"_s);
        _form->addWidget(_paymentError);
        _fillPayment();
        connect(_payment, &QComboBox::activated, this, [this](int index) {
            const QVariant value = _payment->itemData(index);
            const std::optional<QString> picked = value.isNull() ? std::nullopt : std::optional(value.toString());
            if (picked != _paymentStatus) {
                _paymentStatus = picked;
                _scheduleSave();
            }
        });
        _closeSection();

        // The heading and inputs are built only when at least one custom field is visible;
        // otherwise _fields stays null and _customValues stays empty.
        if (_input.customFields && hasVisibleCreatorCustomFields(*_input.customFields)) {
            auto *heading = new QLabel(u"Özel alanlar"_s);
            heading->setFont(smallTitleFont(heading->font()));
            _form->addWidget(heading);
            // The callback replaces the whole value list on each change. The values are not part
            // of the snapshot, so a separate flag records that they differ from what was stored.
            _fields = new CreatorCustomFieldInputs(*_input.customFields, [this](const CreatorCustomFieldValueList &values) {
                _customValues = values;
                _customFieldsDirty = true;
                _scheduleSave();
            });
            _form->addWidget(_fields);
        }
        // The links widget comes from the caller and reports back through this callback, the only
        // way the form learns that a link changed.
        if (_input.linksBuilder)
            _form->addWidget(_input.linksBuilder([this] { _linksChanged(); }));
        _form->addStretch(1);
        auto *scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setWidget(form);
        outer->addWidget(scroll, 1);

        _saveError = new QLabel;
        prepareDialogErrorLine(*_saveError, u"creator-collaboration-save-error"_s, palette());
        outer->addWidget(_saveError);
        auto *statusRow = new QHBoxLayout;
        _check = new QLabel;
        _check->setObjectName(u"creator-collaboration-save-check"_s);
        _check->setPixmap(orvelIcon(OrvelIcon::check, palette().color(QPalette::Highlight)).pixmap(18, 18));
        statusRow->addWidget(_check);
        _statusLine = new QLabel;
        _statusLine->setObjectName(u"creator-collaboration-save-status"_s);
        statusRow->addWidget(_statusLine, 1);
        _retry = new OrvelIconButton(OrvelIcon::restore, u"Kaydı yeniden dene"_s);
        _retry->setObjectName(u"creator-collaboration-save-retry"_s);
        connect(_retry, &QToolButton::clicked, this, [this] { _saveNow(); });
        statusRow->addWidget(_retry);
        _cancel = new QPushButton(u"Vazgeç"_s);
        _cancel->setObjectName(u"creator-collaboration-cancel"_s);
        _cancel->setFlat(true);
        connect(_cancel, &QPushButton::clicked, this, [this] { _discardAndClose(); });
        statusRow->addWidget(_cancel);
        _save = creatorPageButton(OrvelIcon::check, u"Kaydet"_s, u"creator-collaboration-save"_s, true, this);
        // A push button in a dialog is an auto-default button unless told otherwise; with both
        // settings off, Enter in a text field does not trigger save and close through this button.
        _save->setDefault(false);
        _save->setAutoDefault(false);
        connect(_save, &QPushButton::clicked, this, [this] { _saveAndClose(); });
        statusRow->addWidget(_save);
        outer->addLayout(statusRow);

        // Connected only now that every widget exists, because the handler ends in _refresh, which
        // reads and writes widgets from all over the form.
        for (QLineEdit *field : {_title, _contact, _organization, _dueDate, _amount, _currency})
            connect(field, &QLineEdit::textChanged, this, [this, field] { _textChanged(field); });
        connect(_notes, &QPlainTextEdit::textChanged, this, [this] { _scheduleSave(); });

        // Taken from the widgets rather than from the stored record, so whatever trimming and
        // normalizing do to stored values is on both sides of the comparison and merely opening a
        // record does not count as a change.
        _baseline = _snapshot();
        _state = _collaboration ? SaveState::saved : SaveState::untouched;
        // The flush does not save; it only reports whether there is nothing left to save. It holds
        // a QPointer instead of a plain pointer, so a call after the editor is destroyed answers
        // false.
        _pendingFlush = std::make_shared<const EditorFlush>([alive = QPointer(this)](std::function<void(bool)> done) {
            done(alive && alive->_flush());
        });
        PendingEditorSaves::instance().registerEditor(this, _pendingFlush, {}, _input.saveScope);
        _refresh();
        resize(640, 720);
    }

    // Repeats the removal done in _closeWith for the case where the editor is destroyed without
    // going through it, for example together with its parent.
    ~CreatorCollaborationEditor() override { PendingEditorSaves::instance().unregisterEditor(this); }

protected:
    // Escape and the window's own close come here: they ask before unsaved work is dropped.
    void reject() override { _handleClose(); }

private:
    // Adds a captioned field to the form and, while a section is open, registers both widgets for
    // folding. The title is created before the first _section call and therefore never folds.
    QLineEdit *_line(const QString &key, const QString &caption, const QString &text)
    {
        auto *caption_ = creatorDialogCaption(caption);
        auto *field = new QLineEdit(text);
        field->setObjectName(key);
        field->setMinimumHeight(38);
        _form->addWidget(caption_);
        _form->addWidget(field);
        if (_openSection) {
            _sectionWidgets.push_back(caption_);
            _sectionWidgets.push_back(field);
        }
        return field;
    }
    // The calendar button beside the due date field, folded with its section.
    void _addDueDatePicker()
    {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        // replaceWidget hands back the layout item of the replaced widget and leaves its deletion
        // to the caller. Deleting that item does not delete the field, which moves into the new
        // row on the next line.
        delete _form->replaceWidget(_dueDate, row);
        line->addWidget(_dueDate, 1);
        auto *pick = new OrvelIconButton(OrvelIcon::event, u"Takvimden seç"_s, row, 38);
        pick->setObjectName(u"creator-collaboration-due-date-picker"_s);
        connect(pick, &QToolButton::clicked, this, [this] { _pickDueDate(); });
        line->addWidget(pick);
        // Puts the row in the field's place in the folding list, so the calendar button disappears
        // and returns along with the field.
        std::ranges::replace(_sectionWidgets, static_cast<QWidget *>(_dueDate), row);
    }
    // Starts the calendar at the typed date when it parses as yyyy-MM-dd, otherwise at today. With
    // "2025-02-30" in the field the parse fails, since that day does not exist, and the calendar
    // opens on the current date.
    void _pickDueDate()
    {
        const QDate first(1, 1, 1);
        const QDate last(9999, 12, 31);
        const QDate typed = QDate::fromString(trimUnicode(_dueDate->text()), u"yyyy-MM-dd"_s);
        const QDate initial = typed.isValid() ? std::clamp(typed, first, last) : QDate::currentDate();
        const QPointer<CreatorCollaborationEditor> alive(this);
        showOrvelDatePicker(this, localMidnight(initial), localMidnight(first), localMidnight(last),
                            [alive](std::optional<QDate> picked) {
                                // The picker can answer after the editor is gone, or with no date
                                // when it was cancelled; in both cases the field stays as it is.
                                if (!alive || !picked)
                                    return;
                                // Pads to the same form that is parsed above, so 5 March 2025 is
                                // written as "2025-03-05". Setting the text fires textChanged,
                                // which marks the date as touched and updates the state like
                                // typing does.
                                alive->_dueDate->setText(QString::asprintf("%04d-%02d-%02d", picked->year(),
                                                                           picked->month(), picked->day()));
                            },
                            {.cancelText = u"Vazgeç"_s, .confirmText = u"Seç"_s});
    }
    QLabel *_errorLabel(const QString &key)
    {
        auto *label = new QLabel;
        prepareDialogErrorLine(*label, key, palette());
        return label;
    }

    // An expandable section: a header button that shows and hides what follows it.
    void _section(const QString &key, const QString &title, bool expanded)
    {
        auto *button = new QPushButton(title);
        button->setObjectName(key);
        button->setFlat(true);
        button->setCheckable(true);
        button->setChecked(expanded);
        button->setStyleSheet(u"text-align: left; font-weight: 600;"_s);
        _form->addWidget(button);
        _openSection = button;
        _sectionWidgets.clear();
    }
    void _closeSection()
    {
        QPushButton *button = _openSection;
        // Copied, because the member list is cleared below and reused by the next section while
        // the toggle handler needs its own list for as long as the button lives.
        const std::vector<QWidget *> widgets = _sectionWidgets;
        const auto show = [widgets](bool on) {
            for (QWidget *widget : widgets)
                widget->setVisible(on);
        };
        // Applies the initial state by hand, since setChecked ran before the signal was connected
        // and toggled will not fire for it.
        show(button->isChecked());
        connect(button, &QPushButton::toggled, this, show);
        _openSection = nullptr;
        _sectionWidgets.clear();
    }

    // Lists the statuses that have an id, each id once: with ids A, none, B, A the menu holds the
    // "no status" entry, A and B, and the first name for A wins.
    void _fillStatuses()
    {
        _status->clear();
        _status->addItem(u"Durumsuz"_s, QVariant());
        QStringList taken;
        for (const CreatorCollaborationStatus &status : _input.statuses)
            if (status.syncId() && !taken.contains(*status.syncId())) {
                taken << *status.syncId();
                _status->addItem(status.name(), *status.syncId());
            }
        // A chosen status missing from the list gets an entry of its own, so opening and saving
        // the record keeps its id instead of silently falling back to "no status".
        _statusUnknown = _statusSyncId && !taken.contains(*_statusSyncId);
        if (_statusUnknown)
            _status->addItem(u"Kullanılamayan durum"_s, *_statusSyncId);
        _status->setCurrentIndex(_statusSyncId ? _status->findData(*_statusSyncId) : 0);
    }
    void _fillPayment()
    {
        _payment->addItem(u"Belirtilmedi"_s, QVariant());
        for (const char *code : kPaymentCodes)
            _payment->addItem(collaborationPaymentStatusLabel(QString::fromLatin1(code)), QString::fromLatin1(code));
        // Index 0 is the "not specified" entry, so a known code must be found above it; findData
        // gives -1 for an unknown one. Such a code is kept as an extra entry, in the same way as
        // an unknown status.
        const bool known = !_paymentStatus || _payment->findData(*_paymentStatus) > 0;
        if (!known)
            _payment->addItem(u"Kullanılamayan durum"_s, *_paymentStatus);
        _paymentError->setText(u"Ödeme durumu artık kullanılamıyor."_s);
        _paymentError->setVisible(!known);
        _payment->setCurrentIndex(_paymentStatus ? _payment->findData(*_paymentStatus) : 0);
    }

    // Reads the form in the shape the save callback takes. Contact, organization, date and
    // currency are trimmed, so a blank added to them is no change, while title and notes are taken
    // as typed. The amount is compared in normalized form.
    DraftSnapshot _snapshot() const
    {
        return {.title = _title->text(),
                .statusSyncId = _statusSyncId,
                .details = {.contactName = nullable(_contact->text()),
                            .organization = nullable(_organization->text()),
                            .notes = _notes->toPlainText(),
                            .dueDate = nullable(_dueDate->text()),
                            .amount = normalizedCollaborationAmount(_amount->text()),
                            .currencyCode = nullable(_currency->text()),
                            .paymentStatus = _paymentStatus}};
    }
    // Links and custom fields lie outside the snapshot, so their flags are added here; undoing a
    // text edit by hand clears the pending state, undoing a link change does not.
    bool _hasPendingChanges() const { return !(_snapshot() == _baseline) || _linksDirty || _customFieldsDirty; }
    // An existing collaboration can be saved even when unchanged, which then simply closes the
    // editor; a new one needs at least one change first.
    bool _canSave() const { return !_discarded && (_collaboration || _hasPendingChanges()); }
    // A visible failure also counts as unfinished. isHidden looks at the label's own flag, so the
    // answer does not depend on whether the window is on screen.
    bool _flush() const { return !_hasPendingChanges() && _saveError->isHidden(); }

    // Remembers which of the three checked fields the user has edited, so that _refresh can show
    // an error for that field before the first save attempt. The other text fields have no such
    // check and only update the state.
    void _textChanged(QLineEdit *field)
    {
        if (field == _dueDate)
            _dueDateTouched = true;
        else if (field == _amount)
            _amountTouched = true;
        else if (field == _currency)
            _currencyTouched = true;
        _scheduleSave();
    }
    // Starts neither a timer nor a save. It clears the last failure, hides the errors forced by a
    // failed attempt and works out the state anew, so typing a change and then undoing it in an
    // existing record leads back to "saved".
    void _scheduleSave()
    {
        _saveError->hide();
        _showAllErrors = false;
        if (!_collaboration && _snapshot() == _baseline)
            _state = SaveState::untouched;
        else
            _state = _hasPendingChanges() ? SaveState::dirty : SaveState::saved;
        _refresh();
    }
    // Links have no value to compare here, so the flag stays set until a save succeeds.
    void _linksChanged()
    {
        _linksDirty = true;
        _saveError->hide();
        _state = SaveState::dirty;
        _refresh();
    }
    void _setFailure(const QString &message)
    {
        _saveError->setText(message);
        _saveError->show();
        _state = SaveState::failed;
        _refresh();
    }

    // Returns true when the collaboration is stored, including an existing one with nothing to
    // save, and false for an untouched new one, a rejected draft or a failed save. The draft check
    // comes before the form is locked, so a rejected draft leaves the save callback uncalled.
    bool _saveNow()
    {
        if (_discarded || _saving)
            return false;
        const DraftSnapshot snapshot = _snapshot();
        if (snapshot == _baseline && !_linksDirty && !_customFieldsDirty)
            return _collaboration.has_value();
        if (const std::optional<QString> error = collaborationDraftError(snapshot.title, snapshot.details)) {
            _showAllErrors = true;
            _setFailure(*error);
            return false;
        }
        _saveError->hide();
        _showAllErrors = false;
        // The command runs to its end in this call; the form is locked meanwhile.
        _saving = true;
        // Disabling the dialog blocks input to its fields and buttons, while _saving also turns
        // away closes that arrive by other routes. Both must be undone on success and on failure,
        // or the form would stay locked.
        setEnabled(false);
        // The save callback is outside code that may destroy this editor while it runs; after it
        // returns or throws, members are touched only if this pointer is still set.
        const QPointer<CreatorCollaborationEditor> alive(this);
        try {
            snapshot.details.validate();
            std::optional<CreatorCustomFieldEdits> edits;
            if (_input.customFields)
                edits = _input.customFields->edits(_customValues);
            const CreatorCollaboration saved = _input.save(_collaboration, trimUnicode(snapshot.title),
                                                           snapshot.statusSyncId, snapshot.details, edits);
            if (!alive)
                return true;
            _collaboration = saved;
            // The baseline becomes the draft as it was sent, with its untrimmed title: after
            // "Launch " is stored as "Launch", the field still matches and the form is not marked
            // as changed again.
            _baseline = snapshot;
            _linksDirty = false;
            _customFieldsDirty = false;
            _saving = false;
            setEnabled(true);
            // Compares with the form as it is now, so a change that got in during the save stays
            // marked as unsaved.
            _state = _snapshot() == _baseline ? SaveState::saved : SaveState::dirty;
            _refresh();
            return true;
        } catch (...) {
            if (!alive)
                return false;
            _saving = false;
            setEnabled(true);
            _showAllErrors = true;
            _setFailure(creatorDialogErrorMessage(std::current_exception()));
            return false;
        }
    }
    // Closes only if the save worked and nothing is pending afterwards; otherwise the editor stays
    // open with its status or error showing.
    void _saveAndClose()
    {
        if (_discarded || _saving)
            return;
        if (_saveNow() && !_hasPendingChanges())
            _closeWith(false);
    }
    // Closes at once when nothing would be lost. A visible save error leads to the question too,
    // even if no change is pending.
    void _handleClose()
    {
        if (_discarded || _saving || _asking)
            return;
        if (!_hasPendingChanges() && _saveError->isHidden())
            return _closeWith(false);
        _asking = true;
        const QPointer<CreatorCollaborationEditor> alive(this);
        showTaskConfirmation(this,
                             {.name = u"creator-collaboration-discard"_s,
                              .title = u"Değişiklikler bırakılsın mı?"_s,
                              .text = u"Kaydedilmemiş değişiklikler bırakılacak ve mevcut kayıt korunacak."_s,
                              .confirmText = u"Değişiklikleri bırak"_s},
                             [alive](bool yes) {
                                 if (!alive)
                                     return;
                                 // Reset on both answers, so that after a "no" the next close can
                                 // ask again.
                                 alive->_asking = false;
                                 if (yes)
                                     alive->_discardAndClose();
                             });
    }
    void _discardAndClose()
    {
        if (_discarded || _saving)
            return;
        _closeWith(true);
    }
    // The single way out. The argument is kept only in _discarded; the host gets true in either
    // case, and both hosts here ignore the value.
    void _closeWith(bool discarded)
    {
        _discarded = discarded;
        // Nothing is left to flush once the editor is going.
        PendingEditorSaves::instance().unregisterEditor(this);
        _pop(true);
    }

    // Derives every visible state from the fields and flags. Calling it again with nothing changed
    // has no further effect, so a handler can simply call it last.
    void _refresh()
    {
        static const QString kTexts[] = {u"Henüz kaydedilmedi"_s, u"Kaydedilmemiş değişiklikler"_s, u"Kaydedildi"_s,
                                         u"Kaydedilemedi"_s};
        _statusLine->setText(kTexts[int(_state)]);
        _statusLine->setStyleSheet(_state == SaveState::failed ? u"color: #d32f2f;"_s : QString());
        _check->setVisible(_state == SaveState::saved);
        _retry->setVisible(_state == SaveState::failed);
        _save->setEnabled(_canSave());
        const auto show = [](QLabel *label, std::optional<QString> message) {
            label->setText(message.value_or(QString()));
            label->setVisible(message.has_value());
        };
        // An empty title is reported only after a failed attempt, so a new form does not open with
        // an error.
        show(_titleError, _showAllErrors && trimUnicode(_title->text()).isEmpty() ? std::optional(u"Başlık gerekli."_s)
                                                                                   : std::nullopt);
        show(_statusError, _statusUnknown && _statusSyncId ? std::optional(u"Durum artık kullanılamıyor."_s) : std::nullopt);
        show(_dateError, _dueDateTouched || _showAllErrors ? collaborationDateError(_dueDate->text()) : std::nullopt);
        // Amount and currency are checked together, but each error waits for its own field: typing
        // an amount first does not yet show the currency's error.
        show(_amountError, _amountTouched || _showAllErrors ? collaborationAmountError(_amount->text(), _currency->text())
                                                            : std::nullopt);
        show(_currencyError, _currencyTouched || _showAllErrors
                                 ? collaborationCurrencyError(_amount->text(), _currency->text())
                                 : std::nullopt);
    }

    CreatorCollaborationEditorInput _input;
    DialogPop<bool> _pop;
    // Empty until a new collaboration is first saved. From then on the editor holds the stored
    // record and passes it to the next save, which makes that one an edit.
    std::optional<CreatorCollaboration> _collaboration;
    std::optional<QString> _statusSyncId;
    std::optional<QString> _paymentStatus;
    // The draft as last stored or, before a save, as the form opened.
    DraftSnapshot _baseline;
    SaveState _state = SaveState::untouched;
    CreatorCustomFieldValueList _customValues;
    bool _customFieldsDirty = false;
    bool _linksDirty = false;
    // Set by a failed attempt to reveal errors of untouched fields as well, and cleared by the
    // next edit.
    bool _showAllErrors = false;
    bool _dueDateTouched = false;
    bool _amountTouched = false;
    bool _currencyTouched = false;
    bool _statusUnknown = false;
    bool _saving = false;
    bool _asking = false;
    bool _discarded = false;
    PendingEditorSaves::PendingFlush _pendingFlush;

    QVBoxLayout *_form = nullptr;
    QPushButton *_openSection = nullptr;
    // Collects the open section's widgets only while the constructor runs; the toggle handlers
    // keep their own copies.
    std::vector<QWidget *> _sectionWidgets;
    QLineEdit *_title = nullptr;
    QLineEdit *_contact = nullptr;
    QLineEdit *_organization = nullptr;
    QPlainTextEdit *_notes = nullptr;
    QLineEdit *_dueDate = nullptr;
    QLineEdit *_amount = nullptr;
    QLineEdit *_currency = nullptr;
    QComboBox *_status = nullptr;
    QComboBox *_payment = nullptr;
    QLabel *_titleError = nullptr;
    QLabel *_statusError = nullptr;
    QLabel *_dateError = nullptr;
    QLabel *_amountError = nullptr;
    QLabel *_currencyError = nullptr;
    QLabel *_paymentError = nullptr;
    CreatorCustomFieldInputs *_fields = nullptr;
    QLabel *_saveError = nullptr;
    QLabel *_check = nullptr;
    QLabel *_statusLine = nullptr;
    OrvelIconButton *_retry = nullptr;
    OrvelIconButton *_closeButton = nullptr;
    QPushButton *_cancel = nullptr;
    QPushButton *_save = nullptr;
};

} // namespace

namespace {

// The editor as a page of the tab's page stack, the form centred in it. A close of the page
// (its tab's back, the stack) goes through the editor's own close, which asks before unsaved
// work is dropped; the page leaves once the editor has ended.
class CollaborationEditorPage : public QWidget {
public:
    // The editor's end callback sets _ended before asking the stack to pop, because a close event
    // arriving from that pop must find it set. The pop is requested only if this page is the
    // current one, so another page on top is not closed in its place.
    explicit CollaborationEditorPage(CreatorCollaborationEditorInput input)
    {
        setObjectName(u"creator-collaboration-editor-page"_s);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 8, 16, 8);
        row->addStretch(1);
        _editor = new CreatorCollaborationEditor(this, std::move(input), [this](bool) {
            _ended = true;
            if (WorkspacePageStack *stack = WorkspacePageStack::nearest(this); stack && stack->currentWidget() == this)
                stack->maybePop();
        });
        // A QDialog is a separate window even with a parent; this flag turns it into an ordinary
        // child that the layout can hold.
        _editor->setWindowFlags(Qt::Widget);
        _editor->setMaximumWidth(720);
        // With stretch 100 against 1 on each side the editor takes nearly all the width until it
        // reaches its maximum; in a page 1200 pixels wide it gets 720 and the rest is shared by
        // both sides.
        row->addWidget(_editor, 100);
        row->addStretch(1);
    }

protected:
    // The first close is refused and passed to the editor, whose close leads through reject to
    // _handleClose. Once the editor has ended, the next close is accepted, so without _ended the
    // page could never leave.
    void closeEvent(QCloseEvent *event) override
    {
        if (_ended)
            return event->accept();
        event->ignore();
        // The editor's own close: it asks first when work would be lost.
        _editor->close();
    }

private:
    CreatorCollaborationEditor *_editor;
    bool _ended = false;
};

} // namespace

// Needs a page stack around the context widget and falls back to the dialog without one. In both
// cases the closed callback may be empty and runs when the editor is finished, whether the draft
// was saved or dropped.
void showCreatorCollaborationEditorPage(QWidget *context, CreatorCollaborationEditorInput input,
                                        std::function<void()> closed)
{
    WorkspacePageStack *stack = WorkspacePageStack::nearest(context);
    if (!stack) {
        showCreatorCollaborationEditor(context, std::move(input), std::move(closed));
        return;
    }
    // The route owns the input and moves it into the page it builds, so this factory is good for
    // one page only.
    auto route = std::make_shared<WorkspaceRoute>(
        [input = std::move(input)]() mutable -> QWidget * { return new CollaborationEditorPage(std::move(input)); });
    route->onFinished([closed = std::move(closed)](std::exception_ptr) {
        if (closed)
            closed();
    });
    stack->push(route);
}

// Shows the same editor in a dialog of its own. The result is ignored, so the caller learns that
// the editor closed but not whether anything was stored.
QDialog *showCreatorCollaborationEditor(QWidget *context, CreatorCollaborationEditorInput input,
                                        std::function<void()> closed)
{
    return showOrvelDialog<bool>(
        context,
        [input = std::move(input)](QWidget *root, DialogPop<bool> pop) mutable -> QDialog * {
            return new CreatorCollaborationEditor(root, std::move(input), std::move(pop));
        },
        [closed = std::move(closed)](std::optional<bool>) {
            if (closed)
                closed();
        });
}

} // namespace orvel
