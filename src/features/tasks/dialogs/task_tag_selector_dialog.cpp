/*
 * Builds the tag selector dialog and keeps its groups in step with two pieces of state: the
 * working tag list and the set of ticked sync ids. Creating and merging call the supplied
 * operations straight away, then edit that state and rebuild the groups, while a tick changes the
 * set and refreshes the subtitles alone. Two busy flags drive the buttons and the spinner through
 * one refresh method. An operation or the survivor choice may end after the dialog has closed or
 * been destroyed, so both are checked before the outcome is applied.
 */
#include "features/tasks/dialogs/task_tag_selector_dialog.h"

#include "ui/widgets/dialog_error_line.h"
#include "ui/widgets/orvel_icons.h"
#include "application/common/store_rule_executor.h"
#include "core/utils/text.h"
#include "features/shared/document/text_styles.h"
#include "features/tasks/dialogs/task_tag_merge.h"
#include "features/shared/widgets/busy_circle.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kTagSelectorMaxWidth = 520;
constexpr int kTagSelectorMaxHeight = 560;
constexpr double kTagSelectorWidthShare = 0.8;
constexpr double kTagSelectorHeightShare = 0.6;
// The margins of AlertDialog's column on either side of the content.
constexpr int kTagSelectorSideMargins = 48;
constexpr int kTagSelectorGap = 12;

// What the user reads of a failed operation: its text without a leading "Bad state: " or
// "Invalid argument(s): ", as the tag commands word their own failures.
QString tagOperationMessage(const std::exception_ptr &error)
{
    return storeRuleFailure(u"task_organization_error"_s, error).message;
}

} // namespace

// The widgets are made first and the state is applied at the end, because _rebuildGroups and
// _refreshBusy use the group column, the empty label, the create button and the spinner without
// null checks.
TaskTagSelectorDialog::TaskTagSelectorDialog(QWidget *root, TaskTagSelectorOperations operations,
                                             const std::set<QString> &selectedSyncIds, std::vector<TaskTag> tags,
                                             DialogPop<TaskTagSelection> pop)
    : AlertDialog(root, u"Görev etiketleri"_s, u"Vazgeç"_s, u"Uygula"_s), _operations(std::move(operations)),
      _tags(std::move(tags))
{
    setObjectName(u"task-tag-selector"_s);
    // Ids that no listed tag carries are dropped: they could never be shown nor unticked.
    for (const TaskTag &tag : _tags)
        if (selectedSyncIds.count(tag.syncId()))
            _selected.insert(tag.syncId());
    // The object can outlive its closing, so a live QPointer does not prove that the dialog is
    // still in use. _create, _merge and the survivor callback read this flag through _open().
    connect(this, &QDialog::finished, this, [this] { _closed = true; });

    const QSize window = root->size(); // the window the selector opens over
    // The size follows the window up to a limit: a 600 by 500 window gives 480 by 300, as 0.8 of
    // 600 and 0.6 of 500 lie under 520 and 560. The dialog is then 480 + 48 = 528 wide.
    const QSize boxSize(std::min(kTagSelectorMaxWidth, int(window.width() * kTagSelectorWidthShare)),
                        std::min(kTagSelectorMaxHeight, int(window.height() * kTagSelectorHeightShare)));
    auto *box = new QWidget;
    box->setObjectName(u"task-tag-selector-content"_s);
    box->setFixedSize(boxSize);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _empty = new QLabel(u"Henüz etiket yok."_s);
    _empty->setObjectName(u"task-tag-empty"_s);
    _empty->setContentsMargins(0, 0, 0, kTagSelectorGap);
    column->addWidget(_empty);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *groups = new QWidget;
    _groupColumn = new QVBoxLayout(groups);
    _groupColumn->setContentsMargins(0, 0, 0, 0);
    _groupColumn->setSpacing(4);
    // The stretch must stay the last item: it keeps the groups at the top, and _rebuildGroups
    // removes what stands before it and inserts in front of it.
    _groupColumn->addStretch(1);
    scroll->setWidget(groups);
    column->addWidget(scroll, 1);
    column->addSpacing(kTagSelectorGap);

    auto *nameLabel = new QLabel(u"Yeni etiket adı"_s);
    column->addWidget(nameLabel);
    column->addSpacing(4);
    _name = new QLineEdit;
    _name->setObjectName(u"task-tag-create-field"_s);
    _name->setPlaceholderText(u"Örn. Planlama"_s);
    nameLabel->setBuddy(_name);
    connect(_name, &QLineEdit::returnPressed, this, [this] { _create(); });
    _createButton = new OrvelIconButton(OrvelIcon::add, u"Etiketi oluştur"_s);
    _createButton->setObjectName(u"task-tag-create-button"_s);
    connect(_createButton, &QToolButton::clicked, this, [this] { _create(); });
    _spinner = new BusyCircle(18, 2);
    _spinner->hide();
    // The layout belongs to the button itself, so the spinner sits where the icon was once
    // _refreshBusy has cleared it.
    auto *spinnerCentre = new QHBoxLayout(_createButton);
    spinnerCentre->setContentsMargins(0, 0, 0, 0);
    spinnerCentre->addWidget(_spinner, 0, Qt::AlignCenter);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(4);
    nameRow->addWidget(_name, 1);
    nameRow->addWidget(_createButton);
    column->addLayout(nameRow);
    _errorLine = new QLabel;
    _errorLine->setObjectName(u"task-tag-create-error"_s);
    _errorLine->setWordWrap(true);
    _errorLine->setTextFormat(Qt::PlainText);
    _errorLine->setFont(smallBodyFont(_errorLine->font()));
    _errorLine->hide();
    column->addWidget(_errorLine);
    content()->addWidget(box);
    setFixedWidth(boxSize.width() + kTagSelectorSideMargins);

    cancelButton()->setObjectName(u"task-tag-cancel-button"_s);
    connect(cancelButton(), &QPushButton::clicked, this, &QDialog::reject);
    confirmButton()->setObjectName(u"task-tag-save-button"_s);
    // The set is read at the click, so it includes tags created and merges done while the dialog
    // was open.
    connect(confirmButton(), &QPushButton::clicked, this, [this, pop] { pop(TaskTagSelection{_selected}); });

    _applyErrorColour();
    _rebuildGroups();
    _name->setFocus();
}

// Calls the create operation directly and handles three outcomes after it returns: an exception
// text, no tag, or a new tag, which joins _tags already ticked.
void TaskTagSelectorDialog::_create()
{
    const QString name = collapseWhitespace(trimUnicode(_name->text()));
    if (name.isEmpty()) {
        _setError(u"Etiket adı boş olamaz."_s);
        return;
    }
    // Return in the name field still gets here while the button is disabled, so it is the flag
    // that stops a second create from starting inside the first.
    if (_creating)
        return;
    _creating = true;
    _setError(std::nullopt);
    _refreshBusy();

    const QPointer<TaskTagSelectorDialog> self(this);
    std::optional<TaskTag> created;
    std::optional<QString> failure;
    try {
        created = _operations.create(name);
    } catch (...) {
        // The text is kept until the dialog is known to be alive and open; showing it here could
        // touch a destroyed label.
        failure = tagOperationMessage(std::current_exception());
    }
    // The user may have closed the selector while the tag was being made; it is stored all the same.
    if (!self || !_open())
        return;
    if (failure) {
        _setError(failure);
    } else if (!created) {
        _setError(u"Etiket oluşturulamadı."_s);
    } else {
        _tags.push_back(*created);
        _selected.insert(created->syncId());
        // The field is cleared on success only, so after a failure the name stays for another try.
        _name->clear();
        _rebuildGroups();
    }
    // _rebuildGroups refreshed the busy state while the flag was still set, so a second refresh is
    // needed to enable the button and hide the spinner.
    _creating = false;
    _refreshBusy();
}

// Asks which copy survives and merges when the answer comes. The callback keeps its own copy of
// the group because the rows may be rebuilt meanwhile, and it tests _merging because another merge
// may have begun since the question opened.
void TaskTagSelectorDialog::_chooseSurvivor(const std::vector<TaskTag> &group)
{
    const QPointer<TaskTagSelectorDialog> self(this);
    showTaskTagMergeChoice(this, group, [self, group](std::optional<QString> survivor) {
        if (!survivor || !self || !self->_open() || self->_merging)
            return;
        self->_merge(*survivor, group);
    });
}

// Splits the group into the survivor and the rest: for a, b and c with b surviving, a and c are
// merged. On success the local list and selection are edited to match without reloading the tags;
// on failure both stay as they were.
void TaskTagSelectorDialog::_merge(const QString &survivorSyncId, const std::vector<TaskTag> &group)
{
    std::set<QString> merged;
    for (const TaskTag &tag : group)
        if (tag.syncId() != survivorSyncId)
            merged.insert(tag.syncId());
    _merging = true;
    _setError(std::nullopt);
    _refreshBusy();

    const QPointer<TaskTagSelectorDialog> self(this);
    std::optional<QString> failure;
    try {
        _operations.merge(survivorSyncId, merged);
    } catch (...) {
        failure = tagOperationMessage(std::current_exception());
    }
    if (!self || !_open())
        return;
    if (failure) {
        _setError(failure);
    } else {
        std::erase_if(_tags, [&](const TaskTag &tag) { return merged.count(tag.syncId()) > 0; });
        // Only a selection that held a merged copy moves to the survivor.
        const bool heldMerged =
            std::any_of(merged.begin(), merged.end(), [&](const QString &id) { return _selected.count(id) > 0; });
        // With a ticked, and a and c merged into b, the selection loses a and gains b. If neither
        // a nor c was ticked it is left alone, so a merge by itself does not tick the survivor.
        if (heldMerged) {
            for (const QString &id : merged)
                _selected.erase(id);
            _selected.insert(survivorSyncId);
        }
        _rebuildGroups();
    }
    _merging = false;
    _refreshBusy();
}

void TaskTagSelectorDialog::_rebuildGroups()
{
    // The old widgets live on until the event loop deletes them, so their buttons are cut off now;
    // a late click would otherwise offer a group that is out of date.
    for (QPushButton *button : _mergeButtons)
        button->disconnect();
    // One item, the stretch, is left. takeAt hands over the layout item, which must be deleted
    // here; its widget is a separate object and goes through deleteLater.
    while (_groupColumn->count() > 1) {
        QLayoutItem *item = _groupColumn->takeAt(0);
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    // Both hold pointers to the widgets just discarded and must be empty before _groupWidget fills
    // them again.
    _subtitles.clear();
    _mergeButtons.clear();
    const std::vector<detail::TaskTagGroupView> views = detail::taskTagGroupViews(_tags, _selected);
    for (std::size_t i = 0; i < views.size(); ++i)
        _groupColumn->insertWidget(int(i), _groupWidget(views[i]));
    _empty->setVisible(_tags.empty());
    // Fresh merge buttons start enabled, so a rebuild during a merge has to disable them again.
    _refreshBusy();
}

// Builds one group, and registers its subtitle and merge button in _subtitles and _mergeButtons so
// that later refreshes can reach them without a rebuild.
QWidget *TaskTagSelectorDialog::_groupWidget(const detail::TaskTagGroupView &view)
{
    auto *group = new QWidget;
    group->setObjectName(u"task-tag-group-"_s + view.normalizedName);
    auto *column = new QVBoxLayout(group);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(2);

    auto *title = new QLabel(view.title);
    title->setObjectName(u"task-tag-heading-title"_s);
    title->setTextFormat(Qt::PlainText);
    title->setFont(smallTitleFont(title->font()));
    auto *subtitle = new QLabel(view.subtitle);
    subtitle->setObjectName(u"task-tag-heading-subtitle"_s);
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setFont(smallBodyFont(subtitle->font()));
    subtitle->setForegroundRole(QPalette::PlaceholderText);
    _subtitles[view.normalizedName] = subtitle;
    auto *headings = new QVBoxLayout;
    headings->setSpacing(0);
    headings->addWidget(title);
    headings->addWidget(subtitle);
    auto *toggle = new OrvelIconButton(OrvelIcon::expandLess, QString());
    toggle->setObjectName(u"task-tag-heading-toggle"_s);
    toggle->setCheckable(true);
    toggle->setStyleSheet(u"QToolButton { border: none; background: transparent; }"_s);
    auto *header = new QHBoxLayout;
    header->addLayout(headings, 1);
    header->addWidget(toggle);
    column->addLayout(header);

    auto *body = new QWidget;
    body->setObjectName(u"task-tag-options"_s);
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    if (view.duplicates()) {
        auto *merge = new QPushButton(u"Birleştir"_s);
        merge->setObjectName(u"task-tag-merge-"_s + view.normalizedName);
        merge->setIcon(orvelIcon(OrvelIcon::merge, palette().color(QPalette::ButtonText)));
        merge->setFlat(true);
        // Push buttons in a dialog are auto-default unless told otherwise; without this, Return
        // could press the merge.
        merge->setAutoDefault(false);
        merge->setStyleSheet(u"QPushButton { border: none; background: transparent; }"_s);
        connect(merge, &QPushButton::clicked, this, [this, tags = view.tags] { _chooseSurvivor(tags); });
        _mergeButtons.push_back(merge);
        auto *mergeRow = new QHBoxLayout;
        mergeRow->addStretch(1);
        mergeRow->addWidget(merge);
        rows->addLayout(mergeRow);
    }
    for (const detail::TaskTagOptionView &option : view.options) {
        auto *box = new QCheckBox(option.title);
        box->setObjectName(u"task-tag-option-"_s + option.syncId);
        // Set before the signal is connected, so showing an existing tick does not run the
        // handler.
        box->setChecked(option.selected);
        connect(box, &QCheckBox::toggled, this, [this, syncId = option.syncId](bool checked) {
            if (checked)
                _selected.insert(syncId);
            else
                _selected.erase(syncId);
            // A full rebuild here would discard the very check box that is sending the signal, and
            // its keyboard focus with it.
            _refreshSubtitles();
        });
        rows->addWidget(box);
    }
    column->addWidget(body);

    // The fold is looked up by normalised name, so it also holds when a new tag joins the group.
    // It is applied before connecting, so restoring it does not run the handler.
    const bool collapsed = _collapsed.count(view.normalizedName) > 0;
    body->setVisible(!collapsed);
    toggle->setChecked(collapsed);
    toggle->setIconKind(collapsed ? OrvelIcon::expandMore : OrvelIcon::expandLess);
    connect(toggle, &QToolButton::toggled, this, [this, body, toggle, name = view.normalizedName](bool folded) {
        body->setVisible(!folded);
        toggle->setIconKind(folded ? OrvelIcon::expandMore : OrvelIcon::expandLess);
        if (folded)
            _collapsed.insert(name);
        else
            _collapsed.erase(name);
    });
    return group;
}

// A tick changes no group names, so the recomputed views match the labels stored by _groupWidget;
// a name without a label is skipped.
void TaskTagSelectorDialog::_refreshSubtitles()
{
    for (const detail::TaskTagGroupView &view : detail::taskTagGroupViews(_tags, _selected))
        if (const auto label = _subtitles.find(view.normalizedName); label != _subtitles.end())
            label->second->setText(view.subtitle);
}

// Derives the busy look from the two flags alone, so it can be called at any time. Creating and
// merging each block their own buttons and may overlap.
void TaskTagSelectorDialog::_refreshBusy()
{
    for (QPushButton *button : _mergeButtons)
        button->setEnabled(!_merging);
    _createButton->setEnabled(!_creating);
    _spinner->setVisible(_creating);
    const QColor iconColour = _createButton->palette().color(QPalette::ButtonText);
    _createButton->setIcon(_creating ? QIcon() : orvelIcon(OrvelIcon::add, iconColour));
}

// Passing nothing clears the text and hides the line, so it takes no room in the column.
void TaskTagSelectorDialog::_setError(std::optional<QString> error)
{
    _error = std::move(error);
    _errorLine->setText(_error.value_or(QString()));
    _errorLine->setVisible(_error.has_value());
}

void TaskTagSelectorDialog::changeEvent(QEvent *event)
{
    AlertDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        _applyErrorColour();
}

void TaskTagSelectorDialog::_applyErrorColour()
{
    colourDialogErrorLine(*_errorLine, palette());
}

} // namespace orvel
