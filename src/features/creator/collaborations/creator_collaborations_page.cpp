/*
 * Builds the screen for collaboration statuses and collaboration records out of one watched
 * workspace, and sends every change to the collaboration commands. The page class is a thin shell
 * around Impl, which discards and rebuilds the whole scrolled content whenever the feature flag or
 * the workspace changes, so no widget is updated in place. User actions run the other way: a click
 * opens a name dialog, a confirmation or the editor, its callback calls a command, and a failure
 * ends up in the snack bar. Callbacks that can arrive after the page has closed test a QPointer
 * first, while the editor's own callbacks hold shared objects and never touch the page.
 */
#include "features/creator/collaborations/creator_collaborations_page.h"

#include "core/errors/errors.h"
#include "domain/models/creator/collaborations/creator_collaboration_link_draft.h"
#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/container/rebuild_scheduler.h"
#include "providers/container/watched_value.h"
#include "providers/creator/creator_read_model_providers.h"
#include "providers/creator/creator_store_port_providers.h"
#include "providers/shell/shell_providers.h"
#include "ui/dialogs/orvel_dialog.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "ui/workspace/desktop_tab_scope.h"
#include "ui/workspace/workspace_tab.h"
#include "features/creator/collaborations/creator_collaboration_editor_page.h"
#include "features/creator/collaborations/creator_collaboration_links_section.h"
#include "features/creator/collaborations/creator_collaboration_list.h"
#include "features/creator/collaborations/creator_collaboration_texts.h"
#include "features/creator/creator_custom_field_form.h"
#include "features/creator/creator_dialog_fields.h"
#include "features/creator/creator_page_button.h"
#include "features/shared/widgets/alert_dialog.h"
#include "features/shared/widgets/busy_circle.h"
#include "features/shared/widgets/dashboard_card.h"
#include "features/shared/widgets/summary_strip/summary_strip.h"
#include "features/shared/planner/task_confirmation.h"
#include "features/shared/document/text_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <map>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

constexpr auto kCollaborationMessageDuration = 4s;

// Asks for a status name; gives the text as typed (the commands trim and check it).
void showStatusNameEditor(QWidget *context, const QString &title, const QString &initial,
                          std::function<void(std::optional<QString>)> onResult)
{
    // The cancel button only rejects the dialog, while the other two paths hand the text to pop.
    // Callers take an empty optional as "change nothing", which is different from an empty string:
    // that one still goes to the command.
    showOrvelDialog<QString>(
        context,
        [title, initial](QWidget *root, DialogPop<QString> pop) -> QDialog * {
            auto *dialog = new AlertDialog(root, title, u"Vazgeç"_s, u"Kaydet"_s);
            dialog->setObjectName(u"creator-collaboration-status-editor"_s);
            auto *field = new QLineEdit(initial);
            field->setObjectName(u"creator-collaboration-status-name"_s);
            // Set after the initial text, so QLineEdit also cuts a longer stored name to 500
            // characters when the dialog opens.
            field->setMaxLength(500);
            dialog->content()->addWidget(creatorDialogCaption(u"Durum adı"_s));
            dialog->content()->addWidget(field);
            QObject::connect(dialog->cancelButton(), &QPushButton::clicked, dialog, &QDialog::reject);
            QObject::connect(dialog->confirmButton(), &QPushButton::clicked, dialog, [pop, field] { pop(field->text()); });
            // Enter in the field saves, by the same route as the confirm button.
            QObject::connect(field, &QLineEdit::returnPressed, dialog, [pop, field] { pop(field->text()); });
            // The zero timer puts the focus off until control is back in the event loop, when the
            // dialog has been handed over. With the field as context, the call is dropped if the
            // field dies first.
            QTimer::singleShot(0, field, [field] { field->setFocus(); });
            return dialog;
        },
        std::move(onResult));
}

// The pixmap is drawn once in the given colour, so a later theme change shows only after the label
// is built again.
QLabel *iconLabel(OrvelIcon icon, const QColor &color, int size)
{
    auto *label = new QLabel;
    label->setPixmap(orvelIcon(icon, color).pixmap(size, size));
    return label;
}

// Stacks a heading and muted lines, each wrapping by itself so that a long status name grows the
// row in height rather than in width.
QWidget *textColumn(const QString &title, const QStringList &lines)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *heading = new QLabel(title);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    for (const QString &line : lines) {
        auto *text = new QLabel(line);
        text->setWordWrap(true);
        // The muted colour is written into the style sheet as fixed #RRGGBB text, so it neither
        // follows later palette changes nor carries an alpha value.
        text->setStyleSheet(u"color: %1;"_s.arg(column->palette().color(QPalette::PlaceholderText).name()));
        layout->addWidget(text);
    }
    return column;
}

// Below this width the editor opens as a page of its tab.
constexpr int kDialogEditorWidth = 720;

// The dialog form with the signature of the page form.
void showCreatorCollaborationEditorDialog(QWidget *context, CreatorCollaborationEditorInput input,
                                          std::function<void()> closed)
{
    showCreatorCollaborationEditor(context, std::move(input), std::move(closed));
}

} // namespace

// Holds all state of the page: the feature flag, the watched workspace and the scroll area that
// outlives each rebuild. The page owns it through a unique_ptr, so once the page is gone every
// captured `this` of this class is dangling; dialog callbacks have to check the page before using
// any member.
class CreatorCollaborationsPage::Impl {
public:
    // Order matters here: the scroll area must exist, the flag must be read and the workspace must
    // be watched before the first _rebuild, which uses all three.
    Impl(CreatorCollaborationsPage &page, const ProviderContainer &container, bool compact)
        : _page(page), _container(container), _compact(compact), _rebuilds([this] { _rebuild(); })
    {
        // Created once and kept. A rebuild swaps only the widget inside it, which is what lets the
        // scroll position be carried over.
        _scroll = new QScrollArea;
        _scroll->setObjectName(u"creator-collaborations-scroll"_s);
        _scroll->setFrameShape(QFrame::NoFrame);
        _scroll->setWidgetResizable(true);
        _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *whole = new QVBoxLayout(&page);
        whole->setContentsMargins(0, 0, 0, 0);
        whole->addWidget(_scroll);
        // Read directly so that the first build already knows the flag; the subscription below
        // keeps it current from then on.
        _creatorOn = container.read(creatorFeatureProvider);
        _feature = container.listen(creatorFeatureProvider, [this](const bool &on) {
            _creatorOn = on;
            _rebuilds.schedule();
        });
        _workspace.watch(container, creatorCollaborationWorkspaceProvider, [this] { _rebuilds.schedule(); });
        // Called directly rather than scheduled, so the page has content by the time its
        // constructor returns.
        _rebuild();
    }

private:
    // Chooses one of four states in a fixed order: feature off, workspace present, loading,
    // failed. The workspace is tested before isLoading, so whenever a value is available the
    // content is shown instead of the busy circle, even if a new load is running. The failure view
    // is what remains when there is neither a value nor a load.
    void _rebuild()
    {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        const int margin = _compact ? 16 : 24;
        column->setContentsMargins(margin, margin, margin, margin);
        column->setSpacing(14);
        if (!_creatorOn) {
            column->addWidget(_centred(u"Orvel Creator Ayarlar’dan açıldığında kullanılabilir."_s,
                                       u"creator-collaborations-disabled"_s));
        } else if (const CreatorCollaborationWorkspace *workspace = _workspace.value()) {
            _content(*column, *workspace);
        } else if (_workspace.isLoading()) {
            auto *busy = new BusyCircle(32);
            column->addWidget(busy, 0, Qt::AlignCenter);
        } else {
            column->addWidget(_centred(u"İş birlikleri yüklenemedi."_s, u"creator-collaborations-failure"_s));
            auto *retry = creatorPageButton(OrvelIcon::restore, u"Tekrar dene"_s, u"creator-collaborations-retry"_s, true, &_page);
            // Invalidating the provider is all a retry does; the new state comes back through the
            // watch set up in the constructor. The connection has `content` as context, so it ends
            // with this build of the page.
            QObject::connect(retry, &QPushButton::clicked, content,
                             [this] { _container.invalidate(creatorCollaborationWorkspaceProvider); });
            column->addWidget(retry, 0, Qt::AlignCenter);
        }
        column->addStretch(1);
        // Must be read before the old content is taken out, since the bar's range shrinks with it.
        const int scrolled = _scroll->verticalScrollBar() ? _scroll->verticalScrollBar()->value() : 0;
        // takeWidget hands ownership to the caller, so the old content has to be deleted here. It
        // dies at once, not by deleteLater: running a rebuild from inside a signal of one of its
        // buttons would destroy the sender, so provider callbacks go through _rebuilds instead of
        // calling this method.
        delete _scroll->takeWidget();
        _scroll->setWidget(content);
        // QScrollBar clamps the value to its range. If the page was at 900 and the new range ends
        // at 400, it stays at 400.
        _scroll->verticalScrollBar()->setValue(scrolled);
    }

    static QLabel *_centred(const QString &text, const QString &key)
    {
        auto *label = new QLabel(text);
        label->setObjectName(key);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        return label;
    }

    // Lays out the action buttons, the summary strip, the status card and the record card from one
    // workspace. Both lookup tables are made first because the summary, the status rows and the
    // record rows all draw on them.
    void _content(QVBoxLayout &column, const CreatorCollaborationWorkspace &workspace)
    {
        // Collaborations point to their status by sync id, so a status that has none cannot be
        // looked up and is left out. With a repeated sync id, emplace keeps the first status.
        std::map<QString, CreatorCollaborationStatus> bySyncId;
        for (const CreatorCollaborationStatus &status : workspace.statuses)
            if (status.syncId())
                bySyncId.emplace(*status.syncId(), status);
        // The empty optional is a key of its own and collects the records without a status. Five
        // records, of which two have no status and three share one, give two entries: 2 under the
        // empty key and 3 under that sync id.
        std::map<std::optional<QString>, int> counts;
        for (const CreatorCollaboration &collaboration : workspace.collaborations)
            ++counts[collaboration.statusSyncId()];

        auto *actions = new QHBoxLayout;
        actions->addStretch(1);
        auto *addStatus = creatorPageButton(OrvelIcon::add, u"Durum ekle"_s, u"creator-collaboration-add-status"_s, false, &_page);
        QObject::connect(addStatus, &QPushButton::clicked, &_page, [this] { _addStatus(); });
        auto *addCollaboration =
            creatorPageButton(OrvelIcon::add, u"İş birliği ekle"_s, u"creator-collaboration-add"_s, true, &_page);
        QObject::connect(addCollaboration, &QPushButton::clicked, &_page, [this] { _openCollaboration(std::nullopt); });
        actions->addWidget(addStatus);
        actions->addSpacing(8);
        actions->addWidget(addCollaboration);
        column.addLayout(actions);

        auto *summary = new SummaryStrip({.rowHeight = 64, .minCellWidth = 118, .adaptive = false});
        summary->setObjectName(u"creator-collaboration-summary"_s);
        // counts[std::nullopt] creates the entry with 0 when every record has a status, so the
        // third cell then reads 0.
        summary->setItems({{OrvelIcon::handshake, u"Kayıt"_s, QString::number(workspace.collaborations.size()),
                            OrvelTheme::primary()},
                           {OrvelIcon::label, u"Durum"_s, QString::number(workspace.statuses.size()), QColor(0x62, 0x5b, 0x71)},
                           {OrvelIcon::remove, u"Durumsuz"_s, QString::number(counts[std::nullopt]), QColor(0x7d, 0x52, 0x60)}});
        column.addWidget(summary);

        auto *statuses = _card(u"Durumlar"_s, u"creator-collaboration-statuses"_s);
        statuses->layout()->addWidget(new QLabel(u"Aynı durum birden fazla iş birliğinde kullanılabilir."_s));
        if (workspace.statuses.isEmpty())
            statuses->layout()->addWidget(_centred(u"Henüz özel durum yok."_s, u"creator-collaboration-statuses-empty"_s));
        for (qsizetype index = 0; index < workspace.statuses.size(); ++index) {
            const CreatorCollaborationStatus &status = workspace.statuses[index];
            // Without this test, a status that has no sync id would look up the empty key and show
            // the number of statusless records as its own.
            const int count = status.syncId() ? counts[status.syncId()] : 0;
            statuses->layout()->addWidget(_statusRow(workspace.statuses, index, count));
        }
        column.addWidget(statuses);

        auto *records = _card(u"Kayıtlar"_s, u"creator-collaboration-records"_s);
        if (workspace.collaborations.isEmpty()) {
            records->layout()->addWidget(iconLabel(OrvelIcon::handshake, OrvelTheme::primary(), 38));
            // QLayout can align a widget only by its pointer, so the icon just added is fetched
            // back as the last item of the layout.
            records->layout()->setAlignment(records->layout()->itemAt(records->layout()->count() - 1)->widget(),
                                            Qt::AlignHCenter);
            records->layout()->addWidget(_centred(u"Henüz iş birliği kaydı yok."_s, u"creator-collaborations-empty"_s));
        }
        std::vector<CreatorCollaborationRow> rows;
        for (const CreatorCollaboration &collaboration : workspace.collaborations) {
            // Both a record without a status and one whose status is not among the loaded ones end
            // at bySyncId.end(), and both are labelled "Durumsuz".
            const auto status = collaboration.statusSyncId() ? bySyncId.find(*collaboration.statusSyncId()) : bySyncId.end();
            // The status name is always the first line. The metadata follows as a second line only
            // when the record has some, so a row has one or two lines under its title.
            QStringList lines{status == bySyncId.end() ? u"Durumsuz"_s : status->second.name()};
            if (const std::optional<QString> metadata = collaborationListMetadata(collaboration))
                lines << *metadata;
            rows.push_back({collaboration, lines});
        }
        // The list is created only for at least one record; with none, the icon and the text above
        // take its place.
        if (!rows.empty()) {
            auto *model = new CreatorCollaborationModel;
            model->setRows(std::move(rows));
            FittedListView *list = createCreatorCollaborationList(
                model, [this](const CreatorCollaboration &collaboration) { _openCollaboration(collaboration); },
                [this](const CreatorCollaboration &collaboration, QPoint at) { _showMenu(collaboration, at); });
            list->setObjectName(u"creator-collaboration-list"_s);
            records->layout()->addWidget(list);
        }
        column.addWidget(records);
    }

    // Gives the card a vertical layout with its heading already in it. Callers append through
    // card->layout(), so whatever they add comes below the heading.
    static QWidget *_card(const QString &title, const QString &key)
    {
        auto *card = new DashboardCard;
        card->setObjectName(key);
        auto *layout = new QVBoxLayout(card);
        layout->setContentsMargins(16, 14, 16, 14);
        auto *heading = new QLabel(title);
        heading->setFont(smallTitleFont(heading->font()));
        layout->addWidget(heading);
        return card;
    }

    // Builds one row from the whole list rather than from a single status, because the position
    // among the neighbours decides which arrows are enabled.
    QWidget *_statusRow(const QList<CreatorCollaborationStatus> &statuses, qsizetype index, int count)
    {
        const CreatorCollaborationStatus &status = statuses[index];
        auto *row = new QWidget;
        // The database id makes the name unique per row and the buttons extend it: id 7 gives
        // "creator-collaboration-status-7" and "creator-collaboration-status-7-up". A status
        // without an id uses 0.
        row->setObjectName(u"creator-collaboration-status-"_s + QString::number(status.id().value_or(0)));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 4, 0, 4);
        layout->addWidget(iconLabel(OrvelIcon::label, OrvelTheme::primary(), 20));
        layout->addWidget(textColumn(status.name(), {QString::number(count) + u" kayıt"_s}), 1);
        // Makes the four buttons alike. It captures by reference, which holds only because it is
        // called before this method returns; the `run` callbacks it stores must own what they
        // need.
        const auto button = [&](OrvelIcon icon, const QString &tip, const QString &suffix, bool enabled,
                                std::function<void()> run) {
            auto *action = new OrvelIconButton(icon, tip);
            action->setObjectName(row->objectName() + suffix);
            action->setEnabled(enabled);
            QObject::connect(action, &QToolButton::clicked, &_page, std::move(run));
            layout->addWidget(action);
        };
        const int at = int(index);
        // The first row cannot go up and the last cannot go down. With three statuses, index 0 has
        // "up" disabled, and index 2 has "down" disabled because 2 + 1 is not below 3.
        button(OrvelIcon::arrowUp, u"Yukarı taşı"_s, u"-up"_s, index > 0, [this, at] { _moveStatus(at, -1); });
        button(OrvelIcon::arrowDown, u"Aşağı taşı"_s, u"-down"_s, index + 1 < statuses.size(),
               [this, at] { _moveStatus(at, +1); });
        // `status` is a reference into the workspace list, but the lambda captures a copy, so the
        // click still has valid data after that list has been replaced.
        button(OrvelIcon::edit, u"Düzenle"_s, u"-edit"_s, true, [this, status] { _editStatus(status); });
        button(OrvelIcon::deleteBin, u"Sil"_s, u"-delete"_s, true, [this, status] { _deleteStatus(status); });
        return row;
    }

    // The actions keep their own copy of the collaboration, because the list row it came from may
    // be rebuilt while the menu is open.
    void _showMenu(const CreatorCollaboration &collaboration, QPoint at)
    {
        auto *menu = new QMenu(&_page);
        menu->setObjectName(u"creator-collaboration-menu"_s);
        // popup returns while the menu is still open, so nothing here can delete it afterwards; it
        // deletes itself on closing.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(u"Düzenle"_s, &_page, [this, collaboration] { _openCollaboration(collaboration); })->setData(u"edit"_s);
        menu->addAction(u"Sil"_s, &_page, [this, collaboration] { _deleteCollaboration(collaboration); })->setData(u"delete"_s);
        // QMenu takes the position in global coordinates, so `at` must already be mapped to the
        // screen.
        menu->popup(at);
    }

    std::shared_ptr<CreatorCollaborationCommands> _commands() const
    {
        return _container.read(creatorCollaborationCommandsProvider);
    }

    // The failure's message replaces the snack bar on screen; a success has already refreshed
    // the workspace through the command's invalidator.
    template <class Result>
    void _showFailure(const Result &result)
    {
        if (const auto failure = result.failure())
            SnackBarOverlay::of(&_page).replaceMessage(failure->message, kCollaborationMessageDuration);
    }

    void _addStatus()
    {
        // The callback may run after the page has closed. The page owns this Impl, so `alive` must
        // be tested before any member is touched, `_commands()` included. The edit and delete
        // methods below guard themselves in the same way.
        const QPointer<CreatorCollaborationsPage> alive(&_page);
        showStatusNameEditor(&_page, u"Durum ekle"_s, QString(), [this, alive](std::optional<QString> name) {
            if (alive && name)
                _showFailure(_commands()->createStatus(*name));
        });
    }
    // The update starts from the copy taken when the dialog opened and replaces only the name. The
    // other fields go back to the command as they were at that moment.
    void _editStatus(const CreatorCollaborationStatus &status)
    {
        const QPointer<CreatorCollaborationsPage> alive(&_page);
        showStatusNameEditor(&_page, u"Durumu düzenle"_s, status.name(), [this, alive, status](std::optional<QString> name) {
            if (alive && name)
                _showFailure(_commands()->updateStatus(status.copyWith({.name = *name})));
        });
    }
    // Only the id is carried into the callback, and the deletion runs only if the page is alive,
    // the user agreed and the id exists.
    void _deleteStatus(const CreatorCollaborationStatus &status)
    {
        const QPointer<CreatorCollaborationsPage> alive(&_page);
        showTaskConfirmation(&_page,
                             {.name = u"creator-collaboration-status-delete"_s,
                              .title = u"Durum silinsin mi?"_s,
                              .text = u"“"_s + status.name() +
                                      u"” silinecek. Bu durumdaki iş birlikleri silinmeyecek; durumsuz kalacak."_s,
                              .confirmText = u"Sil"_s},
                             [this, alive, id = status.id()](bool yes) {
                                 if (alive && yes && id)
                                     _showFailure(_commands()->deleteStatus(*id));
                             });
    }
    // Moves one status by `delta` places and sends the full new order. For ids 10, 20, 30, moving
    // index 2 by -1 gives target 1: erasing leaves 10, 20 and inserting at 1 gives 10, 30, 20.
    // Moving index 0 by +1 erases 10 and inserts it at 1, giving 20, 10, 30, so the target needs
    // no correction after the erase in either direction.
    void _moveStatus(int index, int delta)
    {
        const CreatorCollaborationWorkspace *workspace = _workspace.value();
        if (!workspace)
            return;
        // The whole list goes to the store, which numbers the sort orders in this order.
        std::vector<std::optional<qint64>> order;
        // Entries without an id stay in for now, so that positions here match the row indexes the
        // buttons were built with.
        for (const CreatorCollaborationStatus &status : workspace->statuses)
            order.push_back(status.id());
        const int target = index + delta;
        if (target < 0 || target >= int(order.size()))
            return;
        const std::optional<qint64> moved = order[index];
        order.erase(order.begin() + index);
        order.insert(order.begin() + target, moved);
        std::vector<qint64> ids;
        // Entries without an id are dropped only after the move, when positions no longer matter;
        // the command takes plain ids.
        for (const std::optional<qint64> &id : order)
            if (id)
                ids.push_back(*id);
        _showFailure(_commands()->reorderStatuses(ids));
    }
    void _deleteCollaboration(const CreatorCollaboration &collaboration)
    {
        const QPointer<CreatorCollaborationsPage> alive(&_page);
        showTaskConfirmation(&_page,
                             {.name = u"creator-collaboration-delete"_s,
                              .title = u"İş birliği silinsin mi?"_s,
                              .text = u"“"_s + collaboration.title() + u"” kalıcı olarak silinecek."_s,
                              .confirmText = u"Sil"_s},
                             [this, alive, id = collaboration.id()](bool yes) {
                                 if (alive && yes && id)
                                     _showFailure(_commands()->deleteCollaboration(*id));
                             });
    }

    // Opens the editor for an existing collaboration, or for a new one when `initial` is empty.
    // Nothing opens unless both the custom field form and the workspace are there.
    void _openCollaboration(const std::optional<CreatorCollaboration> &initial)
    {
        const CreatorCollaborationWorkspace *workspace = _workspace.value();
        const std::optional<CreatorCustomFieldSnapshot> form =
            loadCreatorCustomFieldForm(&_page, *_container.read(creatorCustomFieldStoreProvider),
                                       CreatorCustomFieldScope::collaboration, initial ? initial->id() : std::nullopt);
        if (!form || !workspace)
            return;
        // Held by the save callback through a shared pointer. Neither that callback nor the links
        // builder captures `this`, so they do not depend on the page staying open.
        const auto commands = _commands();
        // The link changes of this one editor; dropped with it unless a save sends them.
        const auto links = std::make_shared<CreatorCollaborationLinkDraft>();
        // Not every page sits in a tab; without one the editor gets no save scope.
        const std::shared_ptr<WorkspaceTab> tab = DesktopTabScope::maybeTabOf(&_page);
        // A narrow page gets the editor as a page of its tab, a wide one as a dialog.
        const auto show = _compact || _page.width() < kDialogEditorWidth ? showCreatorCollaborationEditorPage
                                                                          : showCreatorCollaborationEditorDialog;
        show(
            &_page,
            {.initial = initial,
             .statuses = workspace->statuses,
             .customFields = form,
             .save = [commands, links](const std::optional<CreatorCollaboration> &expected, const QString &title,
                                       const std::optional<QString> &statusSyncId,
                                       const CreatorCollaborationDetails &details,
                                       const std::optional<CreatorCustomFieldEdits> &customFields) {
                 // The pending link changes travel in the same call as the draft, so fields and
                 // links are saved by one command.
                 const auto result = commands->saveDraft(expected, title, statusSyncId, details, customFields,
                                                         links->changes());
                 // The editor's save callback returns the saved value, so a failure leaves it as
                 // an exception carrying the command's message. The value is read only once a
                 // failure has been ruled out.
                 if (const auto failure = result.failure())
                     throw StateError(failure->message);
                 return result.value();
             },
             .linksBuilder =
                 [queries = _container.read(creatorCollaborationLinkQueriesProvider), links,
                  syncId = initial ? initial->syncId() : std::nullopt](std::function<void()> changed) -> QWidget * {
                     // The stored links with this editor's pending changes over them.
                     return new CreatorCollaborationLinksSection(
                         [queries, links, syncId](CreatorCollaborationLinkKind kind) {
                             // A new collaboration has no sync id, so `syncId` is empty here and
                             // the query is asked with none.
                             return links->overlay(kind, queries->loadSelection(syncId, kind));
                         },
                         [links](CreatorCollaborationLinkKind kind, const QStringList &added, const QStringList &removed) {
                             // Changes only the shared draft in memory. The save callback above
                             // holds the same draft and therefore sees every change made until
                             // then.
                             links->apply(added, kind, removed);
                         },
                         std::move(changed));
                 },
             .saveScope = tab ? std::optional<qint64>(tab->id()) : std::nullopt},
            {});
    }

    CreatorCollaborationsPage &_page;
    const ProviderContainer &_container;
    bool _compact;
    bool _creatorOn = false;
    // Declared before the subscription and the watched workspace, so it is destroyed after them.
    // Their callbacks schedule on it, and reordering these members would let it go first.
    RebuildScheduler _rebuilds;
    ProviderSubscription _feature;
    WatchedValue<CreatorCollaborationWorkspace> _workspace;
    // Owned by the page through its layout, so Impl never deletes it.
    QScrollArea *_scroll = nullptr;
};

// The QWidget base is complete when Impl is made, so Impl may already add its layout to the page.
CreatorCollaborationsPage::CreatorCollaborationsPage(const ProviderContainer &container, bool compact, QWidget *parent)
    : QWidget(parent), _impl(std::make_unique<Impl>(*this, container, compact))
{
}

// Defined here because the unique_ptr needs the complete Impl to destroy it, and the header only
// declares that class.
CreatorCollaborationsPage::~CreatorCollaborationsPage() = default;

} // namespace orvel
