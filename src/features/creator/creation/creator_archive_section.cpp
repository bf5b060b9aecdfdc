/*
 * Shows archived ideas in a collapsible card that watches its data only while open. Opening it
 * watches one page that starts at offset 0 and is as long as the current limit; each notification
 * runs `show()`, which sets the whole body from the watched value and refills the model. A
 * delegate paints the model's rows and places their button, and clicks are passed to the actions
 * given by the owner. Loading more raises the limit and watches again, and closing drops the
 * watch.
 */
#include "features/creator/creation/creator_archive_section.h"

#include "core/errors/errors.h"
#include "providers/container/provider_container.h"
#include "providers/container/watched_value.h"
#include "providers/creator/creator_read_model_providers.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "features/creator/ideas/creator_idea_texts.h"
#include "features/shared/widgets/busy_circle.h"
#include "features/shared/widgets/fitted_list_view.h"
#include "features/shared/document/text_styles.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvel {

// Both the first limit and the step by which it grows.
constexpr int kArchivePageSize = 50;
// Has to hold both text lines painted below: the title spans 8 to 28 from the top and the subtitle
// 30 to 48.
constexpr int kArchiveRowHeight = 56;
// Side of the square button; an inset of 7 on each edge leaves 34 - 14 = 20 for the icon, the size
// its pixmap is asked for.
constexpr int kArchiveButton = 34;

// The rows of the open card; named for this card alone, as it is used outside this file's
// anonymous namespace.
struct CreatorArchivedIdeaRow {
    CreatorContentIdea idea;
    // Time tracked on the idea, 0 when the page reports none for it.
    qint64 seconds = 0;
};

// Holds the rows of the latest page and replaces them as a whole. The delegate reads them through
// `row()`, not through the roles of `data()`.
class CreatorArchivedIdeaModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(std::vector<CreatorArchivedIdeaRow> rows)
    {
        // The rows must change between these two calls, as views drop their indexes and ask for
        // the row count again on a reset.
        beginResetModel();
        _rows = std::move(rows);
        endResetModel();
    }
    // Not range checked: callers must pass an index from 0 to `rowCount()` - 1.
    const CreatorArchivedIdeaRow &row(int index) const { return _rows[std::size_t(index)]; }
    // A valid parent has no children, which keeps the list flat.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const CreatorArchivedIdeaRow &shown = row(index.row());
        // A name for the row built from the idea's id, so it stays with the idea when its position
        // changes.
        if (role == Qt::UserRole + 1)
            return u"creator-archived-idea-"_s + QString::number(shown.idea.id().value_or(0));
        if (role == Qt::DisplayRole)
            return shown.idea.title() + u" · "_s + subtitle(shown);
        return {};
    }
    // Shared by `data()` and the painting, so both give the same text.
    static QString subtitle(const CreatorArchivedIdeaRow &row) { return u"Geçmiş süre: "_s + formatCreatorSeconds(row.seconds); }

private:
    std::vector<CreatorArchivedIdeaRow> _rows;
};

namespace {

class ArchivedIdeaDelegate : public FittedListDelegate {
public:
    // The model is borrowed and must be the one the view shows, since painting uses the index's
    // row number to look into it.
    explicit ArchivedIdeaDelegate(CreatorArchivedIdeaModel *model) : _model(model) {}
    int rowHeight() const override { return kArchiveRowHeight; }
    std::vector<QRect> buttonRects(const QRect &row, const QModelIndex &) const override
    {
        // For a row 400 wide and 56 high at the origin, `right()` is 399 and the vertical centre
        // 27, so the button's top left corner is at 353, 10.
        return {QRect(row.right() - 12 - kArchiveButton, row.center().y() - kArchiveButton / 2, kArchiveButton, kArchiveButton)};
    }
    QString buttonToolTip(int, const QModelIndex &) const override { return u"Önizle ve geri getir"_s; }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const CreatorArchivedIdeaRow &row = _model->row(index.row());
        const ThemeColors &colors = OrvelTheme::of(option.palette).colors();
        const QRect place = option.rect;
        // Taken from the same method that defines the button's place, so the icon cannot drift
        // away from it.
        const QRect button = buttonRects(place, index).front();
        painter->save();
        // The last row gets no separator.
        if (index.row() + 1 < _model->rowCount()) {
            painter->setPen(colors.outline);
            painter->drawLine(place.left() + 16, place.bottom(), place.right() - 16, place.bottom());
        }
        // The text ends 8 before the button: in a row 400 wide that is 353 - 8 - 16 = 329. The
        // lower bound of 0 keeps very narrow rows from giving a negative width.
        const int width = std::max(0, button.left() - 8 - place.left() - 16);
        const QFont title = smallTitleFont(option.font);
        painter->setFont(title);
        painter->setPen(colors.text);
        painter->drawText(QRect(place.left() + 16, place.top() + 8, width, 20), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(title).elidedText(row.idea.title(), Qt::ElideRight, width));
        painter->setFont(smallBodyFont(option.font));
        painter->setPen(colors.mutedText);
        painter->drawText(QRect(place.left() + 16, place.top() + 30, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
                          CreatorArchivedIdeaModel::subtitle(row));
        painter->drawPixmap(button.adjusted(7, 7, -7, -7),
                            orvelIconPixmap(OrvelIcon::restore, option.palette.color(QPalette::ButtonText), 20));
        painter->restore();
    }

private:
    CreatorArchivedIdeaModel *_model;
};

// The card's top row: a click anywhere on it while collapsed opens the card.
class ArchiveHeader : public QWidget {
public:
    explicit ArchiveHeader(std::function<void()> clicked) : _clicked(std::move(clicked)) {}

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Releasing outside the header does nothing, so a press can be called off by dragging
        // away.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _clicked();
    }

private:
    std::function<void()> _clicked;
};

} // namespace

// Holds the card's state and plain pointers to its widgets. The widgets belong to the section
// through their Qt parents and are deleted by its base class, after this object is gone.
class CreatorArchiveSection::Impl {
public:
    Impl(CreatorArchiveSection &section, const ProviderContainer &container, Actions actions);

    void setExpanded(bool expanded);
    void show();

    CreatorArchiveSection &_section;
    const ProviderContainer &_container;
    Actions _actions;
    bool _expanded = false;
    // Not reset on closing, so a card reopened after loading more asks for the same number of
    // ideas again.
    int _limit = kArchivePageSize;
    // Set to an empty value while the card is closed.
    WatchedValue<CreatorArchivedIdeaPage> _page;

    QLabel *_subtitle;
    OrvelIconButton *_toggle;
    QWidget *_body;
    QWidget *_loading;
    QLabel *_message;
    CreatorArchivedIdeaModel *_model;
    FittedListView *_list;
    QPushButton *_more;
    QLabel *_footer;
};

CreatorArchiveSection::Impl::Impl(CreatorArchiveSection &section, const ProviderContainer &container, Actions actions)
    : _section(section), _container(container), _actions(std::move(actions))
{
    // The header only opens the card. Once it is open, a click here is ignored and the toggle
    // button is the way to close it.
    auto *header = new ArchiveHeader([this] {
        if (!_expanded)
            setExpanded(true);
    });
    header->setObjectName(u"creator-archive-header"_s);
    header->setCursor(Qt::PointingHandCursor);
    auto *icon = new OrvelIconLabel(OrvelIcon::restoreFromTrash, ThemeInk::text, 22);
    auto *title = new QLabel(u"Arşivlenmiş içerik geçmişi"_s);
    title->setFont(smallTitleFont(title->font()));
    _subtitle = new QLabel;
    _subtitle->setObjectName(u"creator-archive-subtitle"_s);
    _subtitle->setWordWrap(true);
    _subtitle->setFont(smallBodyFont(_subtitle->font()));
    _subtitle->setForegroundRole(QPalette::PlaceholderText);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title);
    texts->addWidget(_subtitle);
    _toggle = new OrvelIconButton(OrvelIcon::expandMore, {});
    _toggle->setObjectName(u"creator-archive-toggle"_s);
    QObject::connect(_toggle, &QToolButton::clicked, &section, [this] { setExpanded(!_expanded); });
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 12, 12, 12);
    headerRow->setSpacing(12);
    headerRow->addWidget(icon);
    headerRow->addLayout(texts, 1);
    headerRow->addWidget(_toggle);

    _body = new QWidget;
    auto *body = new QVBoxLayout(_body);
    body->setContentsMargins(0, 0, 0, 12);
    body->setSpacing(8);
    auto *tools = new QHBoxLayout;
    tools->setContentsMargins(12, 0, 12, 0);
    const QColor buttonText = section.palette().color(QPalette::ButtonText);
    auto *copies = new QPushButton(orvelIcon(OrvelIcon::history, buttonText), u"Yerel kurtarma kopyaları"_s);
    copies->setObjectName(u"creator-archive-recovery-copies"_s);
    copies->setFlat(true);
    QObject::connect(copies, &QPushButton::clicked, &section, [this] { _actions.recoveryCopies(); });
    auto *conflicts = new QPushButton(orvelIcon(OrvelIcon::warning, buttonText), u"Sync çakışmaları"_s);
    conflicts->setObjectName(u"creator-archive-sync-conflicts"_s);
    conflicts->setFlat(true);
    QObject::connect(conflicts, &QPushButton::clicked, &section, [this] { _actions.syncConflicts(); });
    tools->addWidget(copies);
    tools->addWidget(conflicts);
    tools->addStretch(1);
    body->addLayout(tools);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setForegroundRole(QPalette::Mid);
    body->addWidget(divider);
    _loading = new BusyCircle(28, 3);
    _loading->setObjectName(u"creator-archive-loading"_s);
    body->addWidget(_loading, 0, Qt::AlignHCenter);
    _message = new QLabel;
    _message->setObjectName(u"creator-archive-message"_s);
    _message->setWordWrap(true);
    _message->setContentsMargins(16, 4, 16, 4);
    body->addWidget(_message);
    _model = new CreatorArchivedIdeaModel(&section);
    // Button 0 is the single button the delegate places and leads to restoring; any other value
    // leads to the preview.
    _list = new FittedListView(new ArchivedIdeaDelegate(_model), [this](int row, int button, QPoint) {
        // Needed because `row()` does not check its index.
        if (row < 0 || row >= _model->rowCount())
            return;
        // A copy, because an action may cause the model to be refilled while it runs, which would
        // destroy a row held by reference.
        const CreatorContentIdea idea = _model->row(row).idea;
        (button == 0 ? _actions.restore : _actions.preview)(idea);
    });
    _list->setModel(_model);
    _list->setObjectName(u"creator-archive-list"_s);
    body->addWidget(_list);
    _more = new QPushButton(orvelIcon(OrvelIcon::expandMore, buttonText), u"Daha fazla yükle"_s);
    _more->setObjectName(u"creator-archive-more"_s);
    // The limit goes from 50 to 100 to 150, and the longer list is asked for from the start again
    // rather than appended. Calling `setExpanded(true)` on the open card serves to replace the
    // watch.
    QObject::connect(_more, &QPushButton::clicked, &section, [this] {
        _limit += kArchivePageSize;
        setExpanded(true);
    });
    body->addWidget(_more, 0, Qt::AlignHCenter);
    _footer = new QLabel;
    _footer->setObjectName(u"creator-archive-footer"_s);
    _footer->setFont(smallBodyFont(_footer->font()));
    _footer->setForegroundRole(QPalette::PlaceholderText);
    _footer->setContentsMargins(16, 0, 16, 0);
    body->addWidget(_footer);

    auto *column = new QVBoxLayout(&section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    column->addWidget(_body);
    // Must come last, as it uses the toggle, the subtitle and the body created above.
    setExpanded(false);
}

// Applies the given state even if it is already current, which the constructor and the button for
// more ideas depend on.
void CreatorArchiveSection::Impl::setExpanded(bool expanded)
{
    _expanded = expanded;
    _toggle->setIconKind(expanded ? OrvelIcon::expandLess : OrvelIcon::expandMore);
    _toggle->setToolTip(expanded ? u"Daralt"_s : QString());
    _subtitle->setText(expanded ? u"Silinen fikirleri önizleyip geri getirebilirsiniz; süre geçmişi korunur."_s
                                : u"Yalnızca açıldığında yüklenir"_s);
    _body->setVisible(expanded);
    // The model keeps its old rows here, unseen in the hidden body; the next opening sets them
    // anew through `show()`.
    if (!expanded) {
        // Nothing is watched, so nothing is read while the card is closed.
        _page = {};
        return;
    }
    _page.watch(_container, creatorArchivedIdeaPageProvider(CreatorArchivedIdeaPageQuery{.offset = 0, .pageSize = _limit}),
                [this] { show(); });
    // Brings the body in line with the new watch at once, so a card still waiting for data shows
    // its busy circle without needing a first notification.
    show();
}

// Works out every visible part of the body from `_page` alone, so it can run at any time after
// construction and any number of times.
void CreatorArchiveSection::Impl::show()
{
    // An error does not count as a failure while a refresh is under way, so the message waits for
    // that attempt to end.
    const bool failed = _page.error() && !_page.isRefreshing();
    // Only a first load shows the circle; during a refresh the value already there stays on
    // screen.
    _loading->setVisible(!failed && !_page.hasValue());
    // Null after a failure, which also hides ideas loaded earlier, and while there is no value
    // yet.
    const CreatorArchivedIdeaPage *page = failed ? nullptr : _page.value();
    _message->setVisible(failed || (page && page->ideas.empty()));
    if (failed)
        _message->setText(u"Arşiv yüklenemedi: "_s + describeError(_page.error()));
    else if (page && page->ideas.empty())
        _message->setText(u"Arşivlenmiş içerik fikri yok."_s);
    std::vector<CreatorArchivedIdeaRow> rows;
    if (page)
        for (const CreatorContentIdea &idea : page->ideas) {
            // An idea without an id or without an entry is still listed, with 0 seconds.
            const auto seconds = idea.id() ? page->secondsByIdea.find(*idea.id()) : page->secondsByIdea.end();
            rows.push_back({idea, seconds == page->secondsByIdea.end() ? 0 : seconds->second});
        }
    // Read before the rows are moved into the model, since the vector's content cannot be relied
    // on afterwards. True only if there is a page, so the uses of `page` below need no further
    // null check.
    const bool listed = !rows.empty();
    _model->setRows(std::move(rows));
    _list->setVisible(listed);
    _more->setVisible(listed && page->hasMore);
    _footer->setVisible(listed);
    // With 50 ideas loaded out of 120 archived, this reads "50 / 120 kayıt".
    if (listed)
        _footer->setText(QString::number(page->ideas.size()) + u" / "_s + QString::number(page->archivedCount) + u" kayıt"_s);
}

// The base class is built first, so Impl can already use the section as a widget for its palette
// and layout. `_impl` itself is not set until Impl's constructor returns, so nothing in there may
// call `isExpanded()` or `limit()`.
CreatorArchiveSection::CreatorArchiveSection(const ProviderContainer &container, Actions actions, QWidget *parent)
    : DashboardCard(parent), _impl(std::make_unique<Impl>(*this, container, std::move(actions)))
{
    setObjectName(u"creator-archive-section"_s);
}

// Defined here because the unique_ptr needs the complete Impl to delete it.
CreatorArchiveSection::~CreatorArchiveSection() = default;

bool CreatorArchiveSection::isExpanded() const { return _impl->_expanded; }

// The number asked for, which can be higher than the number of ideas listed.
int CreatorArchiveSection::limit() const { return _impl->_limit; }

} // namespace orvel
