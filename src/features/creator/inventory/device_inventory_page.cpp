/*
 * Builds the inventory page from one watched provider value and sends the user's changes back as
 * commands. A change of the watched inventory schedules _rebuild(), which picks loading, failure
 * or content; _showInventory() then throws the old content away and makes the summary, the
 * category bar and the grouped lists anew. A command that succeeds invalidates the inventory and
 * related providers, so the page updates through its watch instead of patching its widgets.
 * arrange() feeds in the width class and the column count, and a change of either also rebuilds.
 * Dialog callbacks that use Impl first check a QPointer to the page, because Impl dies with it.
 */
#include "features/creator/inventory/device_inventory_page.h"

#include "application/creator/creator_commands.h"
#include "core/errors/errors.h"
#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/container/rebuild_scheduler.h"
#include "providers/container/watched_value.h"
#include "providers/creator/creator_read_model_providers.h"
#include "providers/creator/creator_store_port_providers.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"
#include "ui/widgets/snack_bar_overlay.h"
#include "features/creator/creation/content_creation_layout.h"
#include "features/creator/creator_custom_field_form.h"
#include "features/creator/inventory/creator_device_editor_dialog.h"
#include "features/creator/creator_empty_card.h"
#include "features/creator/creator_name_editor.h"
#include "features/creator/creator_rebuilt_box.h"
#include "features/creator/inventory/device_category_order_bar.h"
#include "features/creator/inventory/device_inventory_views.h"
#include "features/creator/inventory/device_tile_list.h"
#include "features/shared/widgets/dashboard_card.h"
#include "features/shared/widgets/summary_strip/summary_strip.h"
#include "features/shared/planner/task_confirmation.h"
#include "features/shared/document/text_styles.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace orvel {
namespace {

constexpr auto kInventoryMessageDuration = 4s;
constexpr int kTileMinWidth = 350;
constexpr double kDeviceHighlightAlignment = 0.2;
const QColor kTotalBlue(0x1e, 0x88, 0xe5);
const QColor kSoonAmber(0xff, 0xb3, 0x00);
const QColor kOnTimeGreen(0x43, 0xa0, 0x47);

// How many record cells a group card's grid holds at the page's width: as many as are 350
// wide, 1 or 2. Inside a card the grid has the page's width less the margins.
int gridColumnsFor(int pageWidth)
{
    // The 64 matches the two side margins of 32 that arrange() sets outside the compact class; the
    // other 32 goes to the card. A page narrower than 96 counts as having no room instead of a
    // negative width.
    const int available = std::max(0, pageWidth - 64 - 32);
    // n columns need n * 350 pixels and n - 1 gaps, so one gap is added to the room before
    // dividing by tile plus gap. Two columns therefore start at a page width of 796 plus one gap;
    // the clamp keeps one column below that and stops at two on very wide pages.
    return std::clamp((available + kDeviceTileGridGap) / (kTileMinWidth + kDeviceTileGridGap), 1, 2);
}

QFrame *divider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

// A failed command as the record editor shows it.
template <class Result>
std::exception_ptr failureOf(const Result &result)
{
    if (const auto failure = result.failure())
        return std::make_exception_ptr(StateError(failure->message));
    // Null stands for success: _openEditor() hands this value straight to the editor's done
    // callback.
    return nullptr;
}

// One card or section of the record list. The device pointers point into the inventory given to
// groupDevices(), so a group must not outlive that inventory or a change of its device vector. An
// empty categoryId marks the group of records without a known category.
struct DeviceGroup {
    std::optional<qint64> categoryId;
    QString name;
    std::vector<const CreatorDevice *> devices;
};

// Sorts the devices into their categories in two passes: first one empty group per category, in
// the order of inventory.categories, then each device into the group with its id. Within a group
// the devices keep the inventory's order.
std::vector<DeviceGroup> groupDevices(const CreatorInventory &inventory)
{
    std::vector<DeviceGroup> groups;
    for (const CreatorDeviceCategory &category : inventory.categories)
        if (category.id())
            groups.push_back({category.id(), category.name(), {}});
    // Kept out of the vector during the search so that it ends up last, behind the real
    // categories.
    DeviceGroup none{std::nullopt, u"Kategorisiz"_s, {}};
    for (const CreatorDevice &device : inventory.devices) {
        // A device without a category, or with an id that matches no listed category, finds
        // nothing and falls into the group "Kategorisiz", so no record disappears from the page.
        // With categories 1 and 2, a device of category 7 lands there.
        const auto found = std::ranges::find_if(groups, [&](const DeviceGroup &group) {
            return device.categoryId() && group.categoryId == device.categoryId();
        });
        (found == groups.end() ? none : *found).devices.push_back(&device);
    }
    // Erased only after the devices are spread, since until then every group is empty. Categories
    // without records still show in the category bar, which reads the inventory itself.
    std::erase_if(groups, [](const DeviceGroup &group) { return group.devices.empty(); });
    if (!none.devices.empty())
        groups.push_back(std::move(none));
    return groups;
}

} // namespace

// Holds the page's state and its widgets. The permanent widgets are made once in the constructor;
// what lies inside _section is replaced on each build, so no plain pointer to a widget in there
// may be kept across builds.
class DeviceInventoryPage::Impl {
public:
    Impl(DeviceInventoryPage &page, const ProviderContainer &container, DeviceInventoryPageOptions options);

    void setHighlightDeviceId(std::optional<qint64> deviceId);
    void arrange(int width);

private:
    void _rebuild();
    void _showInventory(const CreatorInventory &inventory);
    QWidget *_buildCategories(const CreatorInventory &inventory, bool compact);
    QWidget *_buildGroupedDevices(const CreatorInventory &inventory, bool compact, bool wide);
    FittedListView *_tileList(const DeviceGroup &group, QWidget *owner, bool dense, int columns);
    void _ensureHighlightVisible();

    void _addDevice();
    void _editDevice(const CreatorDevice &device);
    void _openEditor(const std::optional<CreatorDevice> &initial);
    void _deleteDevice(const CreatorDevice &device);
    void _addCategory();
    void _renameCategory(const CreatorDeviceCategory &category);
    void _deleteCategory(const CreatorDeviceCategory &category);
    void _reorderCategories(const std::vector<CreatorDeviceCategory> &shown, int from, int to);
    template <class Result>
    bool _report(const Result &result);
    void _confirm(const QString &title, const QString &text, std::function<void()> confirmed);
    void _invalidateCreatorWorkspace();

    DeviceInventoryPage &_page;
    const ProviderContainer &_container;
    DeviceInventoryPageOptions _options;
    // The id whose scroll was already requested, as text. It keeps later rebuilds from pulling the
    // user back to the record after they have scrolled away.
    std::optional<QString> _ensuredHighlightId;
    // The width class and column count the content was last built for. These starting values serve
    // the build in the constructor, before arrange() has reported a real width.
    CreatorWidthClass _width = CreatorWidthClass::medium;
    int _gridColumns = 1;
    WatchedValue<CreatorInventory> _inventory;
    // Gathers change notices into a later _rebuild(); a direct call of _rebuild() cancels what is
    // still pending here.
    RebuildScheduler _rebuilds{[this] { _rebuild(); }};

    QScrollArea *_scroll;
    QLabel *_intro;
    QPushButton *_add;
    QWidget *_loading;
    QLabel *_failure;
    QWidget *_section;
    // The list that shows the highlighted record, and its row there.
    QPointer<FittedListView> _highlightList;
    int _highlightRow = 0;
};

// The widgets must all exist before the watch starts and before the first _rebuild(), because
// _rebuild() uses _intro, _add, _failure, _loading and _section without checking them.
DeviceInventoryPage::Impl::Impl(DeviceInventoryPage &page, const ProviderContainer &container,
                                DeviceInventoryPageOptions options)
    : _page(page), _container(container), _options(options)
{
    auto *header = new QWidget;
    header->setObjectName(u"inventory-header"_s);
    auto *line = new QHBoxLayout(header);
    line->setContentsMargins(0, 0, 0, 0);
    _intro = new QLabel;
    _intro->setObjectName(u"inventory-intro"_s);
    _intro->setWordWrap(true);
    line->addWidget(_intro, 1);
    _add = new QPushButton(orvelIcon(OrvelIcon::add, OrvelTheme::onPrimary()), u"Kayıt ekle"_s);
    _add->setObjectName(u"inventory-add-device"_s);
    _add->setStyleSheet(u"QPushButton { background: %1; color: %2; border-radius: 8px; padding: 0 14px; }"_s.arg(
        OrvelTheme::primary().name(), OrvelTheme::onPrimary().name()));
    QObject::connect(_add, &QPushButton::clicked, &page, [this] { _addDevice(); });
    line->addWidget(_add);

    _loading = creatorSectionLoading(u"inventory-loading"_s);
    _failure = creatorSectionFailure(u"inventory-error"_s);
    _section = creatorRebuiltBox(u"inventory-section"_s);
    _section->layout()->setSpacing(14);

    _scroll = buildCreatorSectionScroll(page, u"inventory-scroll"_s, {header, _loading, _failure, _section}, 14);

    // Changes are scheduled instead of built on the spot, while the first build below runs
    // directly so that the page starts with a fitting state.
    _inventory.watch(container, creatorInventoryProvider, [this] { _rebuilds.schedule(); });
    _rebuild();
}

// Choosing another record, or none, rebuilds the lists because the highlight is part of the tiles.
// Setting the same id again does nothing, so it doesn't scroll a second time.
void DeviceInventoryPage::Impl::setHighlightDeviceId(std::optional<qint64> deviceId)
{
    if (deviceId == _options.highlightDeviceId)
        return;
    _options.highlightDeviceId = deviceId;
    // Forgetting the last id lets a record be scrolled to again after another one, or none, was
    // highlighted in between.
    _ensuredHighlightId.reset();
    _rebuild();
}

// Takes over a new page width. The margins follow at once, but the content is rebuilt only when
// the width class or the column count differs from the last build, which keeps resizing from
// recreating the lists at every step.
void DeviceInventoryPage::Impl::arrange(int width)
{
    // With forceCompact the width no longer decides the class. The column count is still worked
    // out from it, but the compact layout uses one column anyway.
    const CreatorWidthClass next = _options.forceCompact ? CreatorWidthClass::compact : creatorWidthClassFor(width);
    const int margin = next == CreatorWidthClass::compact ? 16 : 32;
    _scroll->widget()->layout()->setContentsMargins(margin, 24, margin, 32);
    // The grid's column count changes within a width class too.
    const int columns = gridColumnsFor(width);
    // An empty section means nothing has been built yet, for example while the inventory is
    // loading, so the early return is not taken then.
    if (next == _width && columns == _gridColumns && _section->layout()->count() > 0)
        return;
    _width = next;
    _gridColumns = columns;
    _rebuild();
}

// Brings the whole page in line with the width class and the watched value. Exactly one of
// failure, loading and section is made visible: a failure wins, then a missing value shows
// loading, and otherwise the inventory is built.
void DeviceInventoryPage::Impl::_rebuild()
{
    // This run already uses the latest value, so a pending scheduled run would only build the same
    // content twice.
    _rebuilds.cancel();
    const bool compact = _width == CreatorWidthClass::compact;
    _intro->setText(compact ? u"Envanter kayıtlarını ve son teslim tarihlerini takip et."_s
                            : u"Envanterde yalnızca kayıt adı ve son teslim tarihini takip et."_s);
    _intro->setFont(compact ? smallBodyFont(_page.font()) : _page.font());
    _add->setMinimumHeight(compact ? 32 : 40);
    // While a reload runs the last inventory stays shown.
    const bool failed = _inventory.error() && !_inventory.isRefreshing();
    _failure->setVisible(failed);
    if (failed)
        _failure->setText(u"Envanter yüklenemedi: "_s + describeError(_inventory.error()));
    // An error during a refresh doesn't count as failed: with an older value the section stays,
    // without one the loading box shows. Once the refresh is over and an error remains, the
    // failure text replaces even an older value.
    _loading->setVisible(!failed && !_inventory.hasValue());
    _section->setVisible(!failed && _inventory.hasValue());
    if (!failed && _inventory.hasValue())
        _showInventory(*_inventory.value());
}

// Replaces the whole content of _section for the given inventory. The order of the addWidget calls
// is the order on the page.
void DeviceInventoryPage::Impl::_showInventory(const CreatorInventory &inventory)
{
    clearCreatorBox(_section);
    // The old list must not be a scroll target any more. _tileList() sets the pointer again if the
    // new content has the highlighted record; otherwise it stays null.
    _highlightList.clear();
    QLayout *column = _section->layout();
    const bool compact = _width == CreatorWidthClass::compact;
    const bool wide = _width == CreatorWidthClass::wide;
    // The day is read at build time, so after midnight the figures change with the next rebuild.
    const CreatorInventoryCounts counts = countCreatorInventory(inventory.devices, Instant::now().date());
    auto *summary = new SummaryStrip({.rowHeight = 64, .minCellWidth = 118, .adaptive = false});
    summary->setObjectName(u"inventory-summary"_s);
    // The total counts records without a due date too, while the other two figures leave them out,
    // so the figures need not add up. The overdue figure turns to the error colour from 1 upwards
    // and is green at 0.
    summary->setItems({
        {OrvelIcon::inventory, compact ? u"Toplam"_s : u"Toplam kayıt"_s, QString::number(inventory.devices.size()), kTotalBlue},
        {OrvelIcon::schedule, compact ? u"7 gün"_s : u"7 gün içinde"_s, QString::number(counts.soonDue), kSoonAmber},
        {OrvelIcon::warning, compact ? u"Geciken"_s : u"Tarihi geçmiş"_s, QString::number(counts.overdue),
         counts.overdue > 0 ? OrvelTheme::of(_page.palette()).error() : kOnTimeGreen},
    });
    column->addWidget(summary);
    column->addWidget(_buildCategories(inventory, compact));
    column->addWidget(sectionHeading(u"Kayıtlar"_s, u"inventory-devices-heading"_s));
    if (inventory.devices.empty()) {
        column->addWidget(new CreatorEmptyCard({.key = u"inventory-empty"_s,
                                                .icon = OrvelIcon::inventory,
                                                .title = u"Henüz kayıt eklenmedi"_s,
                                                .message = u"Kayıt adı ve son teslim tarihini kaydederek envanterini oluşturmaya başla."_s,
                                                .buttonLabel = u"İlk kaydı ekle"_s,
                                                .action = [this] { _addDevice(); }}));
    } else {
        column->addWidget(_buildGroupedDevices(inventory, compact, wide));
    }
    // Comes after the lists are built, since their building decides which list and row hold the
    // highlight.
    _ensureHighlightVisible();
}

// Makes the heading, the add button and, if there are categories, the order bar. Compact stacks
// them with a note below; the other classes put everything on one line and show a note just when
// there is no category.
QWidget *DeviceInventoryPage::Impl::_buildCategories(const CreatorInventory &inventory, bool compact)
{
    auto *box = new QWidget;
    box->setObjectName(u"inventory-categories"_s);
    auto *addCategory = new QPushButton(u"Kategori ekle"_s);
    addCategory->setObjectName(u"inventory-add-category"_s);
    QObject::connect(addCategory, &QPushButton::clicked, &_page, [this] { _addCategory(); });
    QLabel *heading = sectionHeading(u"Envanter kategorileri"_s, u"inventory-categories-heading"_s);
    // A copy that the reorder callback keeps. The positions it receives refer to the order the bar
    // was made with, so they must be looked up in that same list and not in an inventory that has
    // since been reloaded.
    const std::vector<CreatorDeviceCategory> shown = inventory.categories;
    QWidget *bar = nullptr;
    if (!shown.empty())
        bar = new DeviceCategoryOrderBar(
            shown, {.reorder = [this, shown](int from, int to) { _reorderCategories(shown, from, to); },
                    .remove = [this](const CreatorDeviceCategory &category) { _deleteCategory(category); },
                    .rename = [this](const CreatorDeviceCategory &category) { _renameCategory(category); }});
    if (compact) {
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        auto *line = new QHBoxLayout;
        line->addWidget(heading, 1);
        line->addWidget(addCategory);
        column->addLayout(line);
        QLabel *note = new QLabel(bar ? u"Sıralamak için kategorileri sürükle."_s : u"Henüz envanter kategorisi oluşturulmadı."_s);
        note->setObjectName(u"inventory-categories-note"_s);
        note->setFont(smallBodyFont(note->font()));
        if (bar)
            column->addWidget(bar);
        column->addWidget(note);
        return box;
    }
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(heading);
    if (bar) {
        line->addWidget(bar, 1);
    } else {
        auto *none = new QLabel(u"Henüz kategori yok"_s);
        none->setObjectName(u"inventory-categories-note"_s);
        none->setFont(smallBodyFont(none->font()));
        line->addWidget(none, 1);
    }
    line->addWidget(addCategory);
    return box;
}

// Makes the list of one group and, on the way, records where the highlighted record is. The model
// gets the surrounding card as its owner, so it goes with the card when the section is cleared.
FittedListView *DeviceInventoryPage::Impl::_tileList(const DeviceGroup &group, QWidget *owner, bool dense, int columns)
{
    std::vector<DeviceTile> tiles;
    // The highlight id is tested for a value first because two empty optionals compare equal:
    // without that test, a device without an id would be highlighted whenever no highlight is set.
    for (const CreatorDevice *device : group.devices)
        tiles.push_back({.device = *device,
                         .categoryName = group.categoryId ? std::optional(group.name) : std::nullopt,
                         .highlighted = _options.highlightDeviceId && device->id() == _options.highlightDeviceId});
    auto *model = new DeviceTileModel(dense, owner);
    model->setTiles(std::move(tiles), Instant::now().date());
    FittedListView *list = createDeviceTileList(
        model,
        {.edit = [this](const CreatorDevice &device) { _editDevice(device); },
         .remove = [this](const CreatorDevice &device) { _deleteDevice(device); }},
        columns);
    list->setObjectName(u"inventory-device-list"_s);
    // A group without the highlighted record must leave these fields alone, as an earlier group of
    // the same build may have set them.
    if (const std::optional<int> row = model->highlightedRow()) {
        _highlightList = list;
        _highlightRow = *row;
    }
    return list;
}

// Turns the groups into cards: one shared card with dividers in the compact class, otherwise one
// card per group. The groups point into the inventory, which therefore has to stay unchanged until
// this returns.
QWidget *DeviceInventoryPage::Impl::_buildGroupedDevices(const CreatorInventory &inventory, bool compact, bool wide)
{
    const std::vector<DeviceGroup> groups = groupDevices(inventory);
    auto *groupsBox = new QWidget;
    groupsBox->setObjectName(u"inventory-groups"_s);
    auto *column = new QVBoxLayout(groupsBox);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (compact) {
        auto *card = new DashboardCard;
        card->setObjectName(u"inventory-compact-card"_s);
        auto *inside = new QVBoxLayout(card);
        for (size_t at = 0; at < groups.size(); ++at) {
            // The divider goes before each group but the first, so three groups get two lines and
            // a single group gets none.
            if (at > 0)
                inside->addWidget(divider());
            inside->addWidget(deviceGroupHeader(groups[at].name, int(groups[at].devices.size()), false));
            // Both flags come from the same width class, so wide is false here and the compact
            // card shows regular rows in one column.
            inside->addWidget(_tileList(groups[at], card, wide, 1));
        }
        column->addWidget(card);
        return groupsBox;
    }
    for (const DeviceGroup &group : groups) {
        auto *card = new DashboardCard;
        card->setObjectName(u"inventory-group-card"_s);
        auto *inside = new QVBoxLayout(card);
        inside->addWidget(deviceGroupHeader(group.name, int(group.devices.size()), true));
        inside->addWidget(_tileList(group, card, true, _gridColumns));
        column->addWidget(card);
    }
    return groupsBox;
}

// Requests one scroll to the highlighted record per highlight id. It may be called after every
// build; once the id has been handled it returns early.
void DeviceInventoryPage::Impl::_ensureHighlightVisible()
{
    if (!_options.highlightDeviceId)
        return;
    const QString id = QString::number(*_options.highlightDeviceId);
    if (_ensuredHighlightId == id)
        return;
    // Noted before the timer fires, so that a second build in the meantime doesn't queue another
    // scroll.
    _ensuredHighlightId = id;
    const QPointer<DeviceInventoryPage> page(&_page);
    // Waits for the event loop because the new widgets have no final positions during the build.
    // The list and row are read when the timer fires, so if another build came in between, its
    // list is used.
    QTimer::singleShot(0, &_page, [this, page] {
        if (!page || !_highlightList)
            return;
        // A page not shown yet has no place to scroll to: the next build tries again.
        if (!_page.isVisible()) {
            _ensuredHighlightId.reset();
            return;
        }
        scrollCreatorRowIntoView(*_scroll, *_highlightList, _highlightRow, kDeviceHighlightAlignment);
    });
}

// The common end of the commands that don't go through the record editor: a failure shows its
// message for four seconds and leaves the data alone, a success invalidates the providers. True
// means success.
template <class Result>
bool DeviceInventoryPage::Impl::_report(const Result &result)
{
    if (const auto failure = result.failure()) {
        SnackBarOverlay::of(&_page).showMessage(failure->message, kInventoryMessageDuration);
        return false;
    }
    _invalidateCreatorWorkspace();
    return true;
}

// Marks the inventory and the workspace and idea providers as outdated after a change. The
// inventory has to be among them, as the page never alters its shown data itself and sees its own
// changes through the watch.
void DeviceInventoryPage::Impl::_invalidateCreatorWorkspace()
{
    _container.ref().invalidate(creatorInventoryProvider, creatorWorkspaceSummaryProvider, creatorWorkspacePageProvider,
                                creatorIdeaStatsProvider, creatorArchivedIdeaPageProvider);
}

// Runs the action only after a yes and only if the page still exists. The actions passed in
// capture this without a check of their own, so the check here is what protects them. The button
// always says "Sil", which makes this fit for deletions alone.
void DeviceInventoryPage::Impl::_confirm(const QString &title, const QString &text, std::function<void()> confirmed)
{
    const QPointer<DeviceInventoryPage> page(&_page);
    showTaskConfirmation(&_page, {.name = u"inventory-confirm"_s, .title = title, .text = text, .confirmText = u"Sil"_s},
                         [page, confirmed = std::move(confirmed)](bool yes) {
                             if (yes && page)
                                 confirmed();
                         });
}

void DeviceInventoryPage::Impl::_addDevice() { _openEditor(std::nullopt); }

void DeviceInventoryPage::Impl::_editDevice(const CreatorDevice &device)
{
    if (device.id())
        _openEditor(device);
}

// Opens the editor for a new record when initial is empty, otherwise for that record. Saving and
// refreshing are separate: the save callback runs the command, and the closing callback
// invalidates the providers.
void DeviceInventoryPage::Impl::_openEditor(const std::optional<CreatorDevice> &initial)
{
    // Before the inventory has a value, the editor opens with no categories to choose from.
    const std::vector<CreatorDeviceCategory> categories =
        _inventory.hasValue() ? _inventory.value()->categories : std::vector<CreatorDeviceCategory>();
    const std::optional<CreatorCustomFieldSnapshot> form =
        loadCreatorCustomFieldForm(&_page, *_container.read(creatorCustomFieldStoreProvider), CreatorCustomFieldScope::inventory,
                                   initial ? initial->id() : std::nullopt);
    // Without the custom field form no editor opens, so a record can't be saved with its custom
    // fields missing.
    if (!form)
        return;
    const auto commands = _container.read(creatorCommandsProvider);
    // Captures the commands and the initial record by value and nothing of the page, so it doesn't
    // depend on Impl while it saves.
    CreatorDeviceSave save = [commands, initial](const CreatorDeviceDraft &draft, std::function<void(std::exception_ptr)> done) {
        // An edit keeps the record's id and creation time and takes everything else from the
        // draft. A new record has no id yet and is stamped with the current time.
        const CreatorDevice edited({.id = initial ? initial->id() : std::nullopt,
                                    .name = draft.name,
                                    .dueDate = draft.dueDate,
                                    .receivedDate = draft.receivedDate,
                                    .categoryId = draft.categoryId,
                                    .createdAt = initial ? initial->createdAt() : Instant::now()});
        // done is called before this callback returns, with null on success and the failure's
        // message as an exception otherwise. An edit also hands over the record as it was when the
        // editor opened.
        done(initial ? failureOf(commands->saveDeviceMetadata(draft.customFields, edited, *initial))
                     : failureOf(commands->createDevice(edited, draft.customFields)));
    };
    const QPointer<DeviceInventoryPage> page(&_page);
    showCreatorDeviceEditor(&_page, {.initial = initial, .categories = categories, .customFields = *form, .save = std::move(save)},
                            [this, page](std::optional<CreatorDeviceDraft> draft) {
                                if (draft && page)
                                    _invalidateCreatorWorkspace();
                            });
}

void DeviceInventoryPage::Impl::_deleteDevice(const CreatorDevice &device)
{
    if (!device.id())
        return;
    // Copied out because the answer comes later, when a rebuild may already have removed the
    // device this reference belongs to.
    const qint64 id = *device.id();
    _confirm(u"Envanter kaydı silinsin mi?"_s, u"“"_s + device.name() + u"” envanterden silinecek."_s,
             [this, id] { _report(_container.read(creatorCommandsProvider)->deleteDevice(id)); });
}

// Creates the category once a name is given; closing the name editor without one changes nothing.
// The new category is passed without an id.
void DeviceInventoryPage::Impl::_addCategory()
{
    const QPointer<DeviceInventoryPage> page(&_page);
    showCreatorNameEditor(&_page, {.label = u"Kategori adı"_s, .title = u"Kategori ekle"_s},
                          [this, page](std::optional<QString> name) {
                              if (!name || !page)
                                  return;
                              _report(_container.read(creatorCommandsProvider)
                                          ->createDeviceCategory(CreatorDeviceCategory(
                                              {.name = *name, .createdAt = Instant::now(), .sortOrder = 0})));
                          });
}

// The callback holds its own copy of the category, since the one given here may be gone by the
// time the name arrives.
void DeviceInventoryPage::Impl::_renameCategory(const CreatorDeviceCategory &category)
{
    if (!category.id())
        return;
    const QPointer<DeviceInventoryPage> page(&_page);
    showCreatorNameEditor(&_page,
                          {.label = u"Kategori adı"_s,
                           .title = u"Kategoriyi yeniden adlandır"_s,
                           .confirmText = u"Kaydet"_s,
                           .initial = category.name()},
                          [this, page, category](std::optional<QString> name) {
                              if (name && page)
                                  _report(_container.read(creatorCommandsProvider)->renameDeviceCategory(category, *name));
                          });
}

void DeviceInventoryPage::Impl::_deleteCategory(const CreatorDeviceCategory &category)
{
    if (!category.id())
        return;
    const qint64 id = *category.id();
    _confirm(u"Kategori silinsin mi?"_s, u"“"_s + category.name() + u"” kategorisi silinecek."_s,
             [this, id] { _report(_container.read(creatorCommandsProvider)->deleteDeviceCategory(id)); });
}

// Moves the category at position from to position to, both counted in the list the bar showed.
void DeviceInventoryPage::Impl::_reorderCategories(const std::vector<CreatorDeviceCategory> &shown, int from, int to)
{
    // A drop on its own place or a position outside the list is ignored, so no command runs. With
    // three categories the valid positions are 0 to 2.
    if (from == to || from < 0 || to < 0 || from >= int(shown.size()) || to >= int(shown.size()))
        return;
    // The new order is sent together with the ids that were shown, both worked out from the same
    // list.
    const DeviceCategoryReorder order = reorderDeviceCategories(shown, from, to);
    _report(_container.read(creatorCommandsProvider)->reorderDeviceCategories(order.orderedIds, order.shownIds));
}

// _impl is still null while Impl's constructor runs, so nothing in there may call back into
// arrange() or setHighlightDeviceId() of the page.
DeviceInventoryPage::DeviceInventoryPage(const ProviderContainer &container, DeviceInventoryPageOptions options,
                                         QWidget *parent)
    : CreatorSectionPage(parent), _impl(std::make_unique<Impl>(*this, container, options))
{
    setObjectName(u"device-inventory-page"_s);
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that class.
DeviceInventoryPage::~DeviceInventoryPage() = default;

void DeviceInventoryPage::setHighlightDeviceId(std::optional<qint64> deviceId) { _impl->setHighlightDeviceId(deviceId); }

void DeviceInventoryPage::arrange(int width) { _impl->arrange(width); }

} // namespace orvel
