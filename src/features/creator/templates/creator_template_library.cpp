/*
 * Builds the template list of the creator area in two forms, a section for managing templates and
 * a page for picking one, plus the function that pushes that page and reports the choice. Both
 * wrap one content widget, which holds a shared library state, listens to it and rebuilds its rows
 * from it. Opening an editor or asking for a deletion marks the state busy; the end of that step
 * clears the mark and then loads the list again. A pick travels from the card through the content
 * widget to the pushed route, whose end hands it to the caller.
 */
#include "features/creator/templates/creator_template_library.h"

#include "domain/models/creator/templates/creator_template_columns.h"
#include "features/creator/creator_page_button.h"
#include "features/creator/templates/creator_template_library_state.h"
#include "features/shared/widgets/busy_circle.h"
#include "features/shared/planner/task_confirmation.h"
#include "features/shared/document/text_styles.h"
#include "providers/container/provider_container.h"
#include "providers/container/rebuild_scheduler.h"
#include "providers/container/watched_value.h"
#include "providers/creator/creator_store_port_providers.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "ui/workspace/workspace_page_stack.h"
#include "ui/workspace/workspace_route.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// One template: its name, "n madde · c sütun" and its actions; a click edits or picks it.
class TemplateCard : public QFrame {
public:
    // The primary action is copied in the initializer list, before the body moves `edit` and
    // `pick` into the buttons; taking it later would find empty functions. With `manage` true a
    // click on the card edits, and the pick button is left out.
    TemplateCard(const CreatorTemplate &entry, bool manage, bool busy, std::function<void()> edit,
                 std::function<void()> remove, std::function<void()> pick)
        : _primary(manage ? edit : pick)
    {
        // Object names carry the template id, so an id of `a1` gives `creator-template-a1` here
        // and `creator-template-edit-a1` on the edit button.
        setObjectName(u"creator-template-"_s + entry.id());
        setFrameShape(QFrame::StyledPanel);
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 10, 8, 10);
        auto *texts = new QVBoxLayout;
        auto *name = new QLabel(entry.name());
        name->setObjectName(u"creator-template-name-label"_s);
        // A template with 5 blocks and a layout count of 2 reads "5 madde · 2 sütun".
        auto *summary = new QLabel(QString::number(entry.blocks().size()) + u" madde · "_s
                                   + QString::number(entry.layout().count()) + u" sütun"_s);
        summary->setObjectName(u"creator-template-summary"_s);
        texts->addWidget(name);
        texts->addWidget(summary);
        row->addLayout(texts, 1);
        const auto action = [&](OrvelIcon icon, const QString &tip, const QString &key, std::function<void()> run) {
            auto *button = new OrvelIconButton(icon, tip, this);
            button->setObjectName(key + entry.id());
            button->setEnabled(!busy);
            connect(button, &QToolButton::clicked, this, std::move(run));
            row->addWidget(button);
        };
        action(OrvelIcon::edit, u"Şablonu düzenle"_s, u"creator-template-edit-"_s, std::move(edit));
        action(OrvelIcon::deleteBin, u"Şablonu sil"_s, u"creator-template-delete-"_s, std::move(remove));
        if (!manage)
            action(OrvelIcon::article, u"İçeriğe aktar"_s, u"creator-template-pick-"_s, std::move(pick));
    }

protected:
    // Runs the primary action only for a left release inside the card, so dragging out before
    // letting go cancels it: on a card 300 wide, a release at x = 310 does nothing. The card does
    // not look at the busy flag, unlike its buttons; the methods behind the action check it
    // themselves.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QFrame::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _primary();
    }

private:
    std::function<void()> _primary;
};

// Shown in place of the cards when the list is empty. Its button stays enabled while the state is
// busy, and relies on `_openEditor` to ignore the click then.
QWidget *emptyTemplateState(std::function<void()> onCreate)
{
    auto *box = new QWidget;
    box->setObjectName(u"creator-templates-empty"_s);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 16, 0, 16);
    column->addWidget(new OrvelIconLabel(OrvelIcon::sparkle, ThemeInk::text, 40), 0, Qt::AlignHCenter);
    column->addWidget(new QLabel(u"Henüz şablon yok"_s), 0, Qt::AlignHCenter);
    QPushButton *create = creatorPageButton(OrvelIcon::add, u"Şablon oluştur"_s, u"creator-templates-empty-create"_s, true, box);
    QObject::connect(create, &QPushButton::clicked, box, std::move(onCreate));
    column->addWidget(create, 0, Qt::AlignHCenter);
    return box;
}

} // namespace

// The list of templates with its header, error banner and empty state, over one shared
// library state; `manage` makes a card edit its template, else pick it.
class CreatorTemplateLibraryContent : public QWidget {
public:
    CreatorTemplateLibraryContent(std::shared_ptr<CreatorWorkspaceStore> store, CreatorTemplateLibraryOptions options,
                                  bool embedded, bool manage, std::function<void(const CreatorTemplate &)> onPicked)
        : _options(options), _embedded(embedded), _manage(manage), _onPicked(std::move(onPicked))
    {
        setObjectName(u"creator-template-library-content"_s);
        const ProviderContainer *container = options.container;
        // The callback keeps the raw container pointer, and an open editor page can keep the state
        // alive after this view is gone, so the container must outlive the state and not just the
        // view. Without a container there is nothing to invalidate and nothing is watched below.
        _state = std::make_shared<CreatorTemplateLibraryState>(std::move(store), [container] {
            if (container)
                container->invalidate(creatorWorkspaceTemplatesProvider);
        });
        _listener = _state->addListener([this] { _rebuilds.schedule(); });
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        _body = new QWidget;
        _bodyLayout = new QVBoxLayout(_body);
        _bodyLayout->setContentsMargins(0, 0, 0, 0);
        _bodyLayout->setSpacing(10);
        column->addWidget(_body);
        if (container) {
            // A provider change reloads the list only when a value is present and the state is not
            // busy. Changes skipped during an edit or a deletion are picked up by the `load()`
            // that follows once busy is cleared.
            _watched.watch(*container, creatorWorkspaceTemplatesProvider, [this] {
                if (_watched.hasValue() && !_state->isBusy())
                    _state->load(false);
            });
        }
        _state->load();
        // Drops any rebuild the load has scheduled through the listener and builds at once, so the
        // widget has its content when the constructor returns and does not build it twice.
        _rebuilds.cancel();
        _rebuild();
    }
    ~CreatorTemplateLibraryContent() override
    {
        // Editor pages still open keep the state and save through it; this view hears no more.
        _state->removeListener(_listener);
        // Expires the weak pointer held by an open delete confirmation, so an answer that comes
        // after this point neither deletes nor reloads.
        _alive.reset();
    }

private:
    // Throws away all rows and builds them again from the state: the busy circle alone while
    // loading, otherwise the header, the error banner if there is one, and then the cards or the
    // empty state. No row is updated in place, so whatever a row shows must come from the state or
    // the fixed mode flags.
    void _rebuild()
    {
        while (QLayoutItem *item = _bodyLayout->takeAt(0)) {
            if (QWidget *widget = item->widget()) {
                // Taking an item out of the layout leaves its widget a visible child of `_body`
                // until the deferred deletion runs, so it is hidden first or it would overlap the
                // new rows. Deferring the deletion also spares a widget whose own handler might
                // still be running.
                widget->hide();
                widget->deleteLater();
            }
            // `takeAt` hands over the layout item, and deleting it does not delete the widget it
            // refers to.
            delete item;
        }
        if (_state->isLoading()) {
            _bodyLayout->addWidget(new BusyCircle(32, 3), 0, Qt::AlignCenter);
            return;
        }
        const bool busy = _state->isBusy();
        auto *header = new QWidget;
        auto *headerRow = new QHBoxLayout(header);
        headerRow->setContentsMargins(0, 0, 0, 0);
        if (_embedded) {
            auto *title = new QLabel(u"Şablonlar"_s);
            title->setObjectName(u"creator-templates-heading"_s);
            title->setFont(mediumTitleFont(title->font()));
            headerRow->addWidget(title, 1);
        } else {
            // Without the heading, the stretch takes its place and keeps the create button at the
            // right edge; the standalone page already has a title in its own bar.
            headerRow->addStretch(1);
        }
        auto *create = new OrvelIconButton(OrvelIcon::add, u"Şablon oluştur"_s);
        create->setObjectName(u"creator-template-create"_s);
        create->setEnabled(!busy);
        connect(create, &QToolButton::clicked, this, [this] { _openEditor(std::nullopt); });
        headerRow->addWidget(create);
        _bodyLayout->addWidget(header);

        if (const std::optional<QString> &error = _state->error())
            _bodyLayout->addWidget(_banner(*error));
        if (_state->templates().isEmpty()) {
            _bodyLayout->addWidget(emptyTemplateState([this] { _openEditor(std::nullopt); }));
            return;
        }
        for (const CreatorTemplate &entry : _state->templates()) {
            // Each closure holds its own copy of the entry, so a click does not depend on the list
            // in the state, which a later load may replace.
            _bodyLayout->addWidget(new TemplateCard(
                entry, _manage, busy, [this, entry] { _openEditor(entry); }, [this, entry] { _delete(entry); },
                [this, entry] { _pick(entry); }));
        }
    }

    // The close button only clears the error in the state; the banner itself goes with the next
    // rebuild that finds no error.
    QWidget *_banner(const QString &text)
    {
        auto *banner = new QFrame;
        banner->setObjectName(u"creator-templates-error"_s);
        banner->setFrameShape(QFrame::StyledPanel);
        auto *row = new QHBoxLayout(banner);
        row->addWidget(new OrvelIconLabel(OrvelIcon::warning, ThemeInk::error, 20));
        auto *label = new QLabel(text);
        label->setObjectName(u"creator-templates-error-text"_s);
        label->setWordWrap(true);
        row->addWidget(label, 1);
        auto *close = new QPushButton(u"Kapat"_s);
        close->setObjectName(u"creator-templates-error-close"_s);
        close->setFlat(true);
        connect(close, &QPushButton::clicked, this, [this] { _state->clearError(); });
        row->addWidget(close);
        return banner;
    }

    // Passes on the result of `freshCreatorTemplate` for the entry and the current time, not the
    // listed entry itself. Does nothing while loading or busy, or when no receiver was given, as
    // in the managing section.
    void _pick(const CreatorTemplate &entry)
    {
        if (_state->isLoading() || _state->isBusy() || !_onPicked)
            return;
        _onPicked(freshCreatorTemplate(entry, Instant::now()));
    }

    // Opens the editor page on the nearest page stack; no entry means a new template. The stack is
    // looked up before busy is set, because without a route nothing would clear the flag again.
    void _openEditor(const std::optional<CreatorTemplate> &entry)
    {
        if (_state->isLoading() || _state->isBusy())
            return;
        WorkspacePageStack *stack = WorkspacePageStack::nearest(this);
        if (!stack)
            return;
        _state->setBusy(true);
        const std::shared_ptr<CreatorTemplateLibraryState> state = _state;
        const CreatorTemplateEditorOptions editorOptions = _options.editor;
        // The factory captures the state and not this view, so the page can still save through the
        // state when the view has been destroyed.
        auto route = std::make_shared<WorkspaceRoute>([entry, state, editorOptions]() -> QWidget * {
            return new CreatorTemplateEditorPage(
                entry, [state](const CreatorTemplate &value) { return state->saveTemplate(value); }, editorOptions);
        });
        // A stack taken down finishes its routes while the widgets around this view are going:
        // the list is freed and read again on the next turn, and only while the view stays.
        route->onFinished([state, view = QPointer<QWidget>(this)](std::exception_ptr) {
            if (!view)
                return;
            QTimer::singleShot(0, view, [state] {
                state->setBusy(false);
                state->load();
            });
        });
        try {
            stack->push(route);
        } catch (...) {
            // Busy is cleared only from the finish handler, so a failed push has to finish the
            // route by hand, or the list would stay locked.
            route->finish(std::current_exception());
        }
    }

    // Locks the list while the confirmation is open. Confirming and cancelling both end by
    // clearing busy and loading again; only confirming deletes first.
    void _delete(const CreatorTemplate &entry)
    {
        if (_state->isLoading() || _state->isBusy())
            return;
        _state->setBusy(true);
        const std::shared_ptr<CreatorTemplateLibraryState> state = _state;
        const std::weak_ptr<int> alive = _alive;
        showTaskConfirmation(this,
                             {.name = u"creator-template-delete"_s,
                              .title = u"Şablon silinsin mi?"_s,
                              .text = u"“"_s + entry.name() + u"” kalıcı olarak silinecek."_s,
                              .confirmText = u"Sil"_s},
                             [state, alive, id = entry.id()](bool confirmed) {
                                 if (alive.expired())
                                     return;
                                 // The deletion runs while busy is still set, so a provider change
                                 // arriving during the call does not start a second load from the
                                 // watcher.
                                 if (confirmed)
                                     state->deleteTemplate(id);
                                 state->setBusy(false);
                                 state->load();
                             });
    }

    CreatorTemplateLibraryOptions _options;
    bool _embedded;
    bool _manage;
    std::function<void(const CreatorTemplate &)> _onPicked;
    std::shared_ptr<CreatorTemplateLibraryState> _state;
    int _listener = 0;
    // Declared after `_state` and therefore destroyed before it, since the watch callback reads
    // the state.
    WatchedValue<std::optional<Json>> _watched;
    QWidget *_body;
    QVBoxLayout *_bodyLayout;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
    // Writes may come from an editor page while the window around this view is taken down.
    RebuildScheduler _rebuilds{[this] { _rebuild(); }};
};

// The embedded form: it shows its own heading, a card click edits, and no pick receiver is passed.
// It adds no scroll area, so scrolling is left to whatever surrounds it.
CreatorTemplatesSection::CreatorTemplatesSection(std::shared_ptr<CreatorWorkspaceStore> store,
                                                 CreatorTemplateLibraryOptions options, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"creator-templates-section"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new CreatorTemplateLibraryContent(std::move(store), options, true, true, {}));
}

// The standalone form, with a back bar and its own scroll area; a card click picks. Templates can
// still be created, edited and deleted from here.
CreatorTemplateLibraryPage::CreatorTemplateLibraryPage(std::shared_ptr<CreatorWorkspaceStore> store,
                                                       CreatorTemplateLibraryOptions options,
                                                       std::function<void(const CreatorTemplate &)> onPicked,
                                                       QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"creator-template-library"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    auto *bar = new QHBoxLayout;
    auto *back = new OrvelIconButton(OrvelIcon::back, u"Geri"_s, this);
    back->setObjectName(u"creator-template-library-back"_s);
    connect(back, &QToolButton::clicked, this, [this] {
        // Pops only while this page is on top, so a click handled when another page covers it
        // cannot close that other page.
        if (WorkspacePageStack *stack = WorkspacePageStack::nearest(this); stack && stack->currentWidget() == this)
            stack->maybePop();
    });
    bar->addWidget(back);
    auto *title = new QLabel(u"Şablonlar"_s, this);
    title->setObjectName(u"creator-template-library-title"_s);
    title->setFont(smallTitleFont(title->font()));
    bar->addWidget(title, 1);
    column->addLayout(bar);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *holder = new QWidget;
    auto *inner = new QVBoxLayout(holder);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(new CreatorTemplateLibraryContent(std::move(store), options, false, false, std::move(onPicked)));
    // The holder is stretched to fill the viewport, so this takes up the spare height and keeps a
    // short list at the top.
    inner->addStretch(1);
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);
}

// Answers through `picked` when the route finishes, not at the moment of the click: with the
// chosen template, or with `nullopt` if the page was left without a choice. When there is no page
// stack it answers `nullopt` at once.
void showCreatorTemplateLibrary(QWidget *parent, std::shared_ptr<CreatorWorkspaceStore> store,
                                CreatorTemplatePicked picked, CreatorTemplateLibraryOptions options)
{
    WorkspacePageStack *stack = WorkspacePageStack::nearest(parent);
    if (!stack) {
        if (picked)
            picked(std::nullopt);
        return;
    }
    // Shared by the page, which writes it, and the finish handler, which reads it, so the choice
    // survives the page.
    auto result = std::make_shared<std::optional<CreatorTemplate>>();
    auto route = std::make_shared<WorkspaceRoute>([store, options, result]() -> QWidget * {
        // The pick callback has to exist before the page it closes, so it gets this holder, filled
        // in right after construction. The `QPointer` inside turns null if the page is destroyed.
        auto shown = std::make_shared<QPointer<QWidget>>();
        auto *page = new CreatorTemplateLibraryPage(store, options, [result, shown](const CreatorTemplate &entry) {
            *result = entry;
            QWidget *page = *shown;
            if (WorkspacePageStack *stack = page ? WorkspacePageStack::nearest(page) : nullptr;
                stack && stack->currentWidget() == page)
                stack->maybePop();
        });
        *shown = page;
        return page;
    });
    route->onFinished([result, picked = std::move(picked)](std::exception_ptr) {
        if (picked)
            picked(*result);
    });
    try {
        stack->push(route);
    } catch (...) {
        // A push that throws still finishes the route, so the caller gets its answer, here
        // `nullopt`, instead of waiting for a page that never opened.
        route->finish(std::current_exception());
    }
}

} // namespace orvel
