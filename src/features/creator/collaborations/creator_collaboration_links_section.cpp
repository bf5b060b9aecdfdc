/*
 * Shows which idea and inventory records a collaboration is linked to and lets the user change
 * them. Expanding the header loads both kinds into their rows. The select button of a row loads
 * its kind once more and hands that selection to a picker, which works on its own copy and reports
 * just the difference through the apply callback. When the picker closes with true, the section
 * reloads the row and then tells its owner. Reads go through _load, which also keeps the row's
 * subtitle and error line in step with the outcome.
 */
#include "features/creator/collaborations/creator_collaboration_links_section.h"

#include "core/utils/enum_table.h"
#include "core/utils/text.h"
#include "ui/dialogs/orvel_dialog.h"
#include "ui/widgets/dialog_error_line.h"
#include "ui/widgets/orvel_icons.h"
#include "features/creator/collaborations/creator_collaboration_texts.h"
#include "features/creator/creator_dialog_error.h"
#include "features/shared/widgets/alert_dialog.h"
#include "features/shared/document/text_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// The order here is the order of the rows and of the loads when the section expands. The
// constructor makes one entry in _rows per kind listed, and _load relies on the labels of that
// entry.
constexpr CreatorCollaborationLinkKind kKinds[] = {CreatorCollaborationLinkKind::idea, CreatorCollaborationLinkKind::inventory};

// Base of the object names for one kind; the row uses it bare, its parts and the picker's search
// field add a suffix.
QString kindKey(CreatorCollaborationLinkKind kind)
{
    return u"creator-collaboration-links-"_s + toCode(kind);
}
bool isIdea(CreatorCollaborationLinkKind kind) { return kind == CreatorCollaborationLinkKind::idea; }

// The picker: a search over the options and a box per record; "Seçimi uygula" records the
// difference to what it opened with and closes with true.
class CreatorCollaborationLinkPicker : public AlertDialog {
public:
    // _baseline and _selected start as equal copies, and only _selected follows the boxes. The
    // options include entries for selected ids without a record, so such a link has a box to
    // clear.
    CreatorCollaborationLinkPicker(QWidget *root, CreatorCollaborationLinkKind kind,
                                   const CreatorCollaborationLinkSelection &selection,
                                   CreatorCollaborationLinkApply apply, DialogPop<bool> pop)
        : AlertDialog(root, isIdea(kind) ? u"İçerik seç"_s : u"Envanter seç"_s, u"Vazgeç"_s, u"Seçimi uygula"_s),
          _kind(kind), _baseline(selection.selectedSyncIds), _selected(selection.selectedSyncIds),
          _options(creatorLinkOptionsWithRetained(selection)), _apply(std::move(apply)), _pop(std::move(pop)),
          _search(new QLineEdit), _list(new QListWidget), _error(new QLabel)
    {
        setObjectName(u"creator-collaboration-links-picker"_s);
        setMaximumWidth(560);
        _search->setObjectName(kindKey(kind) + u"-search"_s);
        _search->setPlaceholderText(u"Ara"_s);
        _search->setClearButtonEnabled(true);
        content()->addWidget(_search);
        prepareDialogErrorLine(*_error, u"creator-collaboration-links-picker-error"_s, palette());
        content()->addWidget(_error);
        _list->setObjectName(u"creator-collaboration-links-options"_s);
        _list->setMinimumHeight(240);
        content()->addWidget(_list);
        cancelButton()->setObjectName(u"creator-collaboration-links-cancel"_s);
        confirmButton()->setObjectName(u"creator-collaboration-links-save"_s);
        connect(cancelButton(), &QPushButton::clicked, this, &QDialog::reject);
        connect(confirmButton(), &QPushButton::clicked, this, [this] { _save(); });
        connect(_search, &QLineEdit::textChanged, this, [this] { _fill(); });
        // The selection lives in _selected and not in the list, because the search rebuilds the
        // list and drops filtered rows. A record ticked before a search hides it is therefore
        // still saved.
        connect(_list, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
            const QString syncId = item->data(Qt::UserRole).toString();
            // The placeholder row shown for an empty list carries no sync id and must not enter
            // the selection.
            if (syncId.isEmpty())
                return;
            // Removing first keeps an id in the list at most once: with A and B selected, clearing
            // A leaves B, and ticking A again gives B, A.
            _selected.removeAll(syncId);
            if (item->checkState() == Qt::Checked)
                _selected << syncId;
        });
        _fill();
        // Focus is set once control is back in the event loop. With _search as context, the call
        // is dropped if the field is gone by then.
        QTimer::singleShot(0, _search, [search = _search] { search->setFocus(); });
    }

private:
    void _fill()
    {
        // While the list is rebuilt, itemChanged stays silent, so a refill cannot alter _selected.
        const QSignalBlocker quiet(_list);
        _list->clear();
        for (const CreatorCollaborationLinkOption &option : _options) {
            if (!collaborationLinkOptionMatches(option, _search->text()))
                continue;
            const QString title = option.title.isEmpty() ? u"Adsız kayıt"_s : option.title;
            // A deleted record "Video" reads "Video · Silinmiş", while a retained entry already
            // titled "Silinmiş" does not get the mark twice.
            auto *item = new QListWidgetItem(option.isDeleted && option.title != u"Silinmiş" ? title + u" · Silinmiş"_s : title);
            item->setData(Qt::UserRole, option.syncId);
            // Without the selectable flag a row can be ticked but not highlighted.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(_selected.contains(option.syncId) ? Qt::Checked : Qt::Unchecked);
            _list->addItem(item);
        }
        // An empty list gets one explaining row: no records at all when the search is blank, no
        // match otherwise. Spaces alone count as blank, as they do in the matching itself.
        if (_list->count() == 0) {
            auto *item = new QListWidgetItem(trimUnicode(_search->text()).isEmpty() ? u"Kayıt bulunamadı."_s
                                                                                  : u"Eşleşen kayıt yok."_s);
            item->setFlags(Qt::ItemIsEnabled);
            _list->addItem(item);
        }
    }

    void _save()
    {
        QStringList added;
        QStringList removed;
        // Compares both ways and ignores order: a baseline of A, B and a selection of B, C give
        // added C and removed A.
        for (const QString &syncId : _selected)
            if (!_baseline.contains(syncId))
                added << syncId;
        for (const QString &syncId : _baseline)
            if (!_selected.contains(syncId))
                removed << syncId;
        // With no difference the apply callback is not called, and the false result spares the
        // section a reload and a change notice.
        if (added.isEmpty() && removed.isEmpty())
            return _pop(false);
        // If recording fails, the picker stays open with the message and the ticks intact, so the
        // user can try again or cancel.
        try {
            _apply(_kind, added, removed);
        } catch (...) {
            _error->setText(creatorDialogErrorMessage(std::current_exception()));
            _error->show();
            return;
        }
        _pop(true);
    }

    CreatorCollaborationLinkKind _kind;
    // Stays as the picker opened, since the difference in _save is measured against it.
    QStringList _baseline;
    QStringList _selected;
    QList<CreatorCollaborationLinkOption> _options;
    CreatorCollaborationLinkApply _apply;
    DialogPop<bool> _pop;
    QLineEdit *_search;
    QListWidget *_list;
    QLabel *_error;
};

} // namespace

QList<CreatorCollaborationLinkOption> creatorLinkOptionsWithRetained(const CreatorCollaborationLinkSelection &selection)
{
    QList<CreatorCollaborationLinkOption> options = selection.options;
    // Options A, B with B, C selected give A, B and a deleted entry for C at the end. The search
    // runs over the growing list, so an id selected twice still adds one entry.
    for (const QString &syncId : selection.selectedSyncIds)
        if (std::ranges::none_of(options, [&](const CreatorCollaborationLinkOption &option) { return option.syncId == syncId; }))
            options.push_back({.syncId = syncId, .title = u"Silinmiş"_s, .isDeleted = true});
    return options;
}

// Builds both rows up front but hides the body and reads nothing, so creating the section cannot
// fail on a load.
CreatorCollaborationLinksSection::CreatorCollaborationLinksSection(CreatorCollaborationLinkLoad load,
                                                                   CreatorCollaborationLinkApply apply,
                                                                   std::function<void()> changed, QWidget *parent)
    : QWidget(parent), _loadSelection(std::move(load)), _apply(std::move(apply)), _changed(std::move(changed))
{
    setObjectName(u"creator-collaboration-links"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *header = new QPushButton(u"Bağlantılar"_s);
    header->setObjectName(u"creator-collaboration-links-header"_s);
    header->setFlat(true);
    header->setCheckable(true);
    header->setStyleSheet(u"text-align: left; font-weight: 600;"_s);
    header->setToolTip(u"İçerik ve envanter kayıtlarını isteğe bağlı bağlayın."_s);
    column->addWidget(header);
    _body = new QWidget;
    auto *rows = new QVBoxLayout(_body);
    rows->setContentsMargins(16, 0, 16, 12);
    for (const CreatorCollaborationLinkKind kind : kKinds) {
        auto *row = new QWidget;
        row->setObjectName(kindKey(kind));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        line->addWidget(new OrvelIconLabel(isIdea(kind) ? OrvelIcon::article : OrvelIcon::inventory, ThemeInk::text, 20));
        auto *texts = new QVBoxLayout;
        texts->addWidget(new QLabel(isIdea(kind) ? u"İçerik"_s : u"Envanter"_s));
        KindRow &state = _rows[kind];
        state.subtitle = new QLabel(isIdea(kind) ? u"Mevcut içerik kayıtlarını bağlayın."_s
                                                 : u"Mevcut envanter kayıtlarını bağlayın."_s);
        state.subtitle->setObjectName(kindKey(kind) + u"-subtitle"_s);
        texts->addWidget(state.subtitle);
        line->addLayout(texts, 1);
        auto *select = new QPushButton(u"Seç"_s);
        select->setObjectName(kindKey(kind) + u"-select"_s);
        connect(select, &QPushButton::clicked, this, [this, kind] { _openPicker(kind); });
        line->addWidget(select);
        rows->addWidget(row);
        state.error = new QLabel;
        prepareDialogErrorLine(*state.error, kindKey(kind) + u"-error"_s, palette());
        rows->addWidget(state.error);
    }
    column->addWidget(_body);
    _body->hide();
    // Each expansion reads both kinds again, so the counts are renewed; collapsing just hides the
    // body. One kind failing does not stop the other, because _load catches its own errors.
    connect(header, &QPushButton::toggled, this, [this](bool expanded) {
        _body->setVisible(expanded);
        if (expanded)
            for (const CreatorCollaborationLinkKind kind : kKinds)
                _load(kind);
    });
}

// Turns a throwing read into a message on the row and an empty result. The previous selection in
// the row is left as it was, since the assignment is not reached. The kind must be one the
// constructor made a row for, or the labels would be null.
std::optional<CreatorCollaborationLinkSelection> CreatorCollaborationLinksSection::_load(CreatorCollaborationLinkKind kind)
{
    KindRow &row = _rows[kind];
    try {
        row.selection = _loadSelection(kind);
    } catch (...) {
        row.subtitle->setText(u"Yüklenemedi"_s);
        row.error->setText(creatorDialogErrorMessage(std::current_exception()));
        row.error->show();
        return std::nullopt;
    }
    row.error->hide();
    // Counts the selected ids, including those whose record has vanished: three ids show "3 bağlı
    // kayıt", none shows "Bağlı kayıt yok".
    const qsizetype linked = row.selection->selectedSyncIds.size();
    row.subtitle->setText(linked > 0 ? QString::number(linked) + u" bağlı kayıt"_s : u"Bağlı kayıt yok"_s);
    return row.selection;
}

void CreatorCollaborationLinksSection::_openPicker(CreatorCollaborationLinkKind kind)
{
    // Loads afresh so that the picker's baseline is the current selection and not the one from the
    // last expansion. After a failed load the row shows the error and no picker opens.
    const std::optional<CreatorCollaborationLinkSelection> selection = _load(kind);
    if (!selection)
        return;
    // The section may be destroyed while the picker is open; the guarded pointer lets the result
    // callback notice that.
    const QPointer<CreatorCollaborationLinksSection> alive(this);
    showOrvelDialog<bool>(
        this,
        [kind, selection = *selection, apply = _apply](QWidget *root, DialogPop<bool> pop) -> QDialog * {
            return new CreatorCollaborationLinkPicker(root, kind, selection, apply, std::move(pop));
        },
        [alive, kind](std::optional<bool> changed) {
            // A missing result is treated like false: nothing was recorded, so nothing is reloaded
            // or announced.
            if (!alive || !changed.value_or(false))
                return;
            // Reloading comes first, so the row already shows the new count when the owner hears
            // of the change.
            alive->_load(kind);
            if (alive->_changed)
                alive->_changed();
        });
}

} // namespace orvel
