/*
 * Runs a form that adds one task, laid over a dimmed background and opened with an animation. User
 * actions change the selection members and then call _refresh(), which writes those members out to
 * the controls. Submitting checks the same members against the current option lists and passes
 * them to the task commands. Success and cancelling both end in _finish(), which latches
 * _finishing and reports back through the setup's callback. The animation drives a single number,
 * _entrance, which places the overlay, sets the darkness of the scrim and decides when the real
 * card replaces its picture.
 */
#include "features/widget_quick_task/widget_quick_task_page.h"

#include "core/utils/instant.h"
#include "features/shared/texts/task_texts.h"
#include "features/widget_quick_task/widget_assignment_sheet.h"
#include "features/widget_quick_task/widget_category_rows.h"
#include "features/widget_quick_task/widget_task_assignment.h"
#include "providers/command_providers.h"
#include "providers/creator/creator_read_model_providers.h"
#include "providers/read_models/category_read_model_providers.h"
#include "providers/telemetry/telemetry_providers.h"
#include "ui/dialogs/orvel_date_picker.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/orvel_icons.h"

#include <QAction>
#include <QEasingCurve>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {

// The entrance, drawn over the page while it runs: a picture of the card, faded in and cut to
// the rectangle on its way from the widget to the card's place, and above it the capsule that
// stands for the widget, faded out. It ignores touches.
class WidgetEntranceOverlay : public QWidget {
public:
    explicit WidgetEntranceOverlay(QWidget *parent) : QWidget(parent)
    {
        setObjectName(u"widget-quick-task-source-capsule"_s);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setCard(QPixmap card) { _card = std::move(card); }
    // Stores one frame and asks for a repaint. It hides QWidget::show() on this type and does not
    // change visibility: as a child made before its parent is shown, the overlay appears together
    // with the parent.
    void show(const QRectF &rect, const QRectF &target, double entrance)
    {
        _rect = rect;
        _target = target;
        _entrance = entrance;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // At 1 nothing is painted here any more, and the real card below, shown by _setEntrance(),
        // is what the user sees.
        if (_entrance >= 1)
            return;
        const ThemeColors &colors = OrvelTheme::dark().colors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (_entrance > 0) {
            painter.save();
            painter.setOpacity(_entrance);
            // The picture stays at its final place and the moving rectangle only uncovers it, so
            // the card's text neither slides nor stretches. save() and restore() keep this clip
            // away from the capsule drawn next.
            painter.setClipRect(_rect.intersected(_target));
            painter.drawPixmap(_target.topLeft(), _card);
            painter.restore();
        }
        painter.setOpacity(1 - _entrance);
        // The corner radius runs from 28 to 12, the radius the style sheet gives the card; halfway
        // it is 20.
        const double radius = 28 * (1 - _entrance) + 12 * _entrance;
        painter.setPen(Qt::NoPen);
        // The shadow goes first, 2 pixels lower, so that the capsule painted afterwards covers all
        // but its lower edge.
        painter.setBrush(QColor(0, 0, 0, 60));
        painter.drawRoundedRect(_rect.translated(0, 2), radius, radius);
        painter.setPen(QPen(colors.outline, 1));
        painter.setBrush(colors.surface);
        painter.drawRoundedRect(_rect, radius, radius);
    }

private:
    QPixmap _card;
    QRectF _rect;
    QRectF _target;
    double _entrance = 0;
};

namespace {

// The upper limit of the card's width; resizeEvent() makes it narrower on a small page.
constexpr double kCardWidth = 560;
constexpr int kEntranceMilliseconds = 240;

// Mixes the two corners separately, so position and size change together. A left edge going from 0
// to 100 stands at 25 when t is 0.25.
QRectF lerp(const QRectF &from, const QRectF &to, double t)
{
    const auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return {QPointF(mix(from.left(), to.left()), mix(from.top(), to.top())),
            QPointF(mix(from.right(), to.right()), mix(from.bottom(), to.bottom()))};
}

// A click toggles a checkable button by itself, but the click handlers end in _refresh(), which
// sets the mark again from _plannedDate. Clicking the choice that is already checked therefore
// leaves it checked.
QPushButton *dateChoice(const QString &text, const QString &key, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(key);
    button->setCheckable(true);
    return button;
}

// The seven colours fill %1 to %7 in argument order, so a new placeholder needs its colour at the
// matching position. The dateChoice selector matches the dynamic property that _build() sets on
// the date buttons, which keeps those rules off the other buttons.
QString cardStyleSheet()
{
    const OrvelTheme &theme = OrvelTheme::dark();
    const ThemeColors &c = theme.colors();
    return uR"(
#widget-quick-task-entrance { background: %1; border: 1px solid %2; border-radius: 12px; }
#widget-quick-task-date-row, #widget-quick-task-date-row > QWidget > QWidget { background: transparent; }
QPushButton[dateChoice="true"] { border: 1px solid %2; border-radius: 16px; padding: 6px 14px; color: %3; background: transparent; }
QPushButton[dateChoice="true"]:checked { background: %4; color: %5; border-color: %4; }
QPushButton[dateChoice="true"]:disabled { color: %6; }
#widget-quick-task-assignment { text-align: left; padding: 8px 12px; border: 1px solid %2; border-radius: 10px; }
#widget-quick-task-submit { background: %4; color: %5; border: none; border-radius: 18px; padding: 8px 18px; font-weight: bold; }
#widget-quick-task-submit:disabled { background: %2; color: %6; }
#widget-quick-task-title-error { color: %7; }
)"_s.arg(c.surface.name(), c.outline.name(), c.text.name(), OrvelTheme::primary().name(),
         OrvelTheme::onPrimary().name(), c.mutedText.name(), theme.error().name());
}

} // namespace

// _build() has to run first, because _setEntrance() and _refresh() write to the widgets it
// creates. The animation is only configured here; showEvent() starts it.
WidgetQuickTaskPage::WidgetQuickTaskPage(Setup setup, QWidget *parent) : QWidget(parent), _setup(std::move(setup))
{
    setObjectName(u"widget-quick-task-page"_s);
    setFocusPolicy(Qt::StrongFocus);
    _build();
    _entranceAnimation.setDuration(kEntranceMilliseconds);
    _entranceAnimation.setStartValue(0.0);
    _entranceAnimation.setEndValue(1.0);
    _entranceAnimation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&_entranceAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { _setEntrance(value.toDouble()); });
    connect(&_entranceAnimation, &QVariantAnimation::finished, this, [this] { _focusTitleWhenSettled(); });
    _setEntrance(0);
    _refresh();
}

// Creates the widgets and connects them, but leaves the texts that depend on state, such as those
// of the submit and assignment buttons, to _refresh().
void WidgetQuickTaskPage::_build()
{
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    auto *holder = new QWidget(scroll);
    holder->setAutoFillBackground(false);
    auto *outer = new QVBoxLayout(holder);
    outer->setContentsMargins(16, 28, 16, 16);
    // QScrollArea::setWidget() turns the widget's autoFillBackground on, so it has to be switched
    // off again after this call.
    scroll->setWidget(holder);
    holder->setAutoFillBackground(false); // the scrim behind shows through
    auto *pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(scroll);

    _card = new QFrame(holder);
    _card->setObjectName(u"widget-quick-task-entrance"_s);
    _card->setMaximumWidth(int(kCardWidth));
    _card->setAttribute(Qt::WA_NoMousePropagation); // a tap on the card is not a tap beside it
    _card->setAttribute(Qt::WA_StyledBackground);
    _card->setStyleSheet(cardStyleSheet());
    // Until the entrance ends the overlay draws the card; its place stays taken meanwhile.
    QSizePolicy keepsItsPlace = _card->sizePolicy();
    keepsItsPlace.setRetainSizeWhenHidden(true);
    _card->setSizePolicy(keepsItsPlace);
    _card->hide();
    outer->addWidget(_card, 0, Qt::AlignTop | Qt::AlignHCenter);
    outer->addStretch(1);

    const ThemeColors &colors = OrvelTheme::dark().colors();
    auto *layout = new QVBoxLayout(_card);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);

    auto *header = new QHBoxLayout;
    auto *mark = new QLabel(_card);
    mark->setPixmap(orvelIconPixmap(OrvelIcon::centreFocus, OrvelTheme::primary(), 22));
    auto *heading = new QLabel(u"Orvel hızlı görev"_s, _card);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    heading->setFont(bold);
    _close = new OrvelIconButton(OrvelIcon::close, u"Kapat"_s, _card);
    connect(_close, &QToolButton::clicked, this, [this] { _cancel(); });
    header->addWidget(mark);
    header->addWidget(heading, 1);
    header->addWidget(_close);
    layout->addLayout(header);

    auto *titleBox = new QVBoxLayout;
    titleBox->setSpacing(4);
    _title = new QLineEdit(_card);
    _title->setObjectName(u"widget-quick-task-input"_s);
    _title->setAccessibleName(u"Görev başlığı"_s);
    _title->setPlaceholderText(u"Görev başlığı"_s);
    _title->addAction(orvelIcon(OrvelIcon::add, colors.mutedText), QLineEdit::LeadingPosition);
    _title->setMinimumHeight(40);
    // Return in the title takes the same path as the submit button, including its checks.
    connect(_title, &QLineEdit::returnPressed, this, [this] { _submit(); });
    _errorLine = new QLabel(_card);
    _errorLine->setObjectName(u"widget-quick-task-title-error"_s);
    _errorLine->setWordWrap(true);
    titleBox->addWidget(_title);
    titleBox->addWidget(_errorLine);
    layout->addLayout(titleBox);

    _status = new QLabel(_card);
    _status->setWordWrap(true);
    layout->addWidget(_status);

    auto *dateCaption = new QLabel(u"Planlanan tarih"_s, _card);
    layout->addWidget(dateCaption);
    auto *dateRow = new QScrollArea(_card);
    dateRow->setObjectName(u"widget-quick-task-date-row"_s);
    dateRow->setFrameShape(QFrame::NoFrame);
    dateRow->setWidgetResizable(true);
    dateRow->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dateRow->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *dates = new QWidget(dateRow);
    auto *dateLayout = new QHBoxLayout(dates);
    dateLayout->setContentsMargins(0, 0, 0, 0);
    dateLayout->setSpacing(8);
    _dateNone = dateChoice(u"Yok"_s, u"widget-quick-task-date-none"_s, dates);
    _dateToday = dateChoice(u"Bugün"_s, u"widget-quick-task-date-today"_s, dates);
    _dateTomorrow = dateChoice(u"Yarın"_s, u"widget-quick-task-date-tomorrow"_s, dates);
    _datePicker = dateChoice(u"Tarih seç"_s, u"widget-quick-task-date-picker"_s, dates);
    // This button opens a dialog and is not a fixed choice, so it carries no check mark;
    // _refresh() shows a chosen day in its text instead.
    _datePicker->setCheckable(false);
    _datePicker->setIcon(orvelIcon(OrvelIcon::event, colors.text));
    for (QPushButton *button : {_dateNone, _dateToday, _dateTomorrow, _datePicker}) {
        button->setProperty("dateChoice", true);
        dateLayout->addWidget(button);
    }
    dateLayout->addStretch(1);
    dateRow->setWidget(dates);
    // The size hint is read after the buttons were added to the layout; earlier it would not
    // include them.
    dateRow->setFixedHeight(dates->sizeHint().height() + 4);
    connect(_dateNone, &QPushButton::clicked, this, [this] { _setPlannedDate(std::nullopt); });
    // Today and tomorrow are local midnights of calendar days, so a day of 23 or 25 hours
    // (a daylight-saving change) still gives the next day.
    connect(_dateToday, &QPushButton::clicked, this,
            [this] { _setPlannedDate(localMidnight(_setup.clock().toLocal().date())); });
    connect(_dateTomorrow, &QPushButton::clicked, this,
            [this] { _setPlannedDate(localMidnight(_setup.clock().toLocal().date().addDays(1))); });
    connect(_datePicker, &QPushButton::clicked, this, [this] { _pickDate(); });
    layout->addWidget(dateRow);

    auto *assignmentCaption = new QLabel(u"Kategori veya platform"_s, _card);
    layout->addWidget(assignmentCaption);
    _assignment = new QPushButton(_card);
    _assignment->setObjectName(u"widget-quick-task-assignment"_s);
    _assignment->setIcon(orvelIcon(OrvelIcon::accountTree, colors.text));
    _assignment->setMinimumHeight(40);
    // The button draws its own text and icon, and the layout inside it only pins this arrow to the
    // right edge. The arrow lets the mouse through, so a click on it still reaches the button.
    auto *expand = new QLabel(_assignment);
    expand->setPixmap(orvelIconPixmap(OrvelIcon::expandMore, colors.mutedText, 20));
    expand->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *expandRow = new QHBoxLayout(_assignment);
    expandRow->setContentsMargins(0, 0, 12, 0);
    expandRow->addStretch(1);
    expandRow->addWidget(expand);
    connect(_assignment, &QPushButton::clicked, this, [this] { _pickAssignment(); });
    layout->addWidget(_assignment);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    _cancelButton = new QPushButton(u"İptal"_s, _card);
    _cancelButton->setFlat(true);
    connect(_cancelButton, &QPushButton::clicked, this, [this] { _cancel(); });
    _submitButton = new QPushButton(_card);
    _submitButton->setObjectName(u"widget-quick-task-submit"_s);
    _submitButton->setIcon(orvelIcon(OrvelIcon::arrowUp, OrvelTheme::onPrimary()));
    connect(_submitButton, &QPushButton::clicked, this, [this] { _submit(); });
    actions->addWidget(_cancelButton);
    actions->addWidget(_submitButton);
    layout->addLayout(actions);

    // The overlay is in no layout: resizeEvent() gives it its size, and raise() keeps it above the
    // scroll area.
    _overlay = new WidgetEntranceOverlay(this);
    _overlay->raise();
}

// A repeated state is ignored, so a second ready in a row does not set up the watches again. The
// new state is stored first, because _isReady() and _refresh() read it.
void WidgetQuickTaskPage::setDatabaseState(WidgetDatabaseState state)
{
    if (_database == state)
        return;
    _database = state;
    if (_isReady())
        _watchOptions();
    _refresh();
}

// Both callbacks go through _refresh(), so the assignment text is worked out again from the
// current lists.
void WidgetQuickTaskPage::_watchOptions()
{
    _categories.watch(*_setup.container, allCategoriesProvider, [this] { _refresh(); });
    _platforms.watch(*_setup.container, creatorPlatformsProvider, [this] { _refresh(); });
}

// Empty until the database is ready and the watch has a value. The test is the same as the one in
// CategoryWalk, so a category offered in the sheet also counts as usable in _submit().
std::vector<Category> WidgetQuickTaskPage::_usableCategories() const
{
    std::vector<Category> usable;
    if (!_isReady() || !_categories.hasValue())
        return usable;
    for (const Category &category : *_categories.value())
        if (category.id().value_or(0) > 0 && !category.isDeleted())
            usable.push_back(category);
    return usable;
}

// A platform whose name is blank after trimming is left out, since its row would have nothing to
// show. As with the categories, the result is empty until there is a value.
std::vector<CreatorPlatform> WidgetQuickTaskPage::_usablePlatforms() const
{
    std::vector<CreatorPlatform> usable;
    if (!_isReady() || !_platforms.hasValue())
        return usable;
    for (const CreatorPlatform &platform : *_platforms.value())
        if (platform.id().value_or(0) >= 1 && !platform.name().trimmed().isEmpty())
            usable.push_back(platform);
    return usable;
}

QString WidgetQuickTaskPage::_assignmentText() const
{
    if (_database == WidgetDatabaseState::preparing)
        return u"Veriler hazırlanıyor…"_s;
    if (_database == WidgetDatabaseState::failed)
        return u"Atamalar kullanılamıyor"_s;
    // The lookups below search these two lists for the id that fromSelection() names, so it has to
    // be given the very same lists.
    const auto categories = _usableCategories();
    const auto platforms = _usablePlatforms();
    const auto assignment = WidgetTaskAssignment::fromSelection(categories, _categoryId, _platformId, platforms);
    if (assignment.kind == WidgetTaskAssignmentKind::category)
        return std::ranges::find(categories, assignment.categoryId, &Category::id)->name();
    if (assignment.kind == WidgetTaskAssignmentKind::platform)
        return std::ranges::find(platforms, assignment.platformId, &CreatorPlatform::id)->name().trimmed();
    return u"Atanmamış"_s;
}

// Writes the state out to the controls without changing the state, so it can be called again after
// each change. Code that sets a member such as _busy or _error has to call it afterwards, or the
// controls keep showing the old state.
void WidgetQuickTaskPage::_refresh()
{
    const bool enabled = _controlsEnabled();
    // Today is read anew on each call. A day chosen as "Yarın" is stored as a fixed midnight, so a
    // refresh after midnight checks "Bugün" for it.
    const QDate today = _setup.clock().toLocal().date();
    _close->setEnabled(enabled);
    _title->setEnabled(enabled);
    _errorLine->setText(_error.value_or(QString()));
    _errorLine->setVisible(_error.has_value());

    _status->setVisible(!_isReady());
    _status->setObjectName(_database == WidgetDatabaseState::failed ? u"widget-quick-task-database-error"_s
                                                                     : u"widget-quick-task-database-status"_s);
    _status->setText(_database == WidgetDatabaseState::failed ? u"Orvel verileri açılamadı. Görev eklenmedi."_s
                                                               : u"Veriler hazırlanıyor…"_s);

    // The fixed choices and the date dialog both store local midnights, so equality is enough
    // here. Picking today's date in the dialog checks "Bugün" too.
    _dateNone->setChecked(!_plannedDate);
    _dateToday->setChecked(_plannedDate && *_plannedDate == localMidnight(today));
    _dateTomorrow->setChecked(_plannedDate && *_plannedDate == localMidnight(today.addDays(1)));
    _datePicker->setText(_plannedDate ? formatTaskDueDate(_plannedDate) : u"Tarih seç"_s);
    // The style sheet's padding is not in the button's own size hint: the text, the icon and it.
    _datePicker->setMinimumWidth(_datePicker->fontMetrics().horizontalAdvance(_datePicker->text()) + 60);
    for (QPushButton *button : {_dateNone, _dateToday, _dateTomorrow, _datePicker})
        button->setEnabled(enabled);

    const QString shown = _assignmentText();
    _assignment->setText(shown);
    _assignment->setAccessibleName(u"Kategori veya platform: "_s + shown);
    _assignment->setIcon(orvelIcon(OrvelIcon::accountTree, OrvelTheme::dark().colors().text));
    // The title and the date can be filled in while the database is not ready; the assignment and
    // the submit button wait for it.
    _assignment->setEnabled(_isReady() && enabled);

    _cancelButton->setEnabled(enabled);
    _submitButton->setEnabled(_isReady() && enabled);
    // The order of the cases matters: a running creation comes before the database state, so
    // "Ekleniyor…" is not replaced by "Ekle" although the database is ready.
    _submitButton->setText(_busy                                           ? u"Ekleniyor…"_s
                           : _database == WidgetDatabaseState::failed      ? u"Kullanılamıyor"_s
                           : _isReady()                                    ? u"Ekle"_s
                                                                           : u"Hazırlanıyor…"_s);
}

// The date buttons and the dialog all end here; nullopt means no planned day.
void WidgetQuickTaskPage::_setPlannedDate(std::optional<Instant> day)
{
    _plannedDate = day;
    _refresh();
}

void WidgetQuickTaskPage::_pickDate()
{
    if (!_controlsEnabled())
        return;
    const Instant today = localMidnight(_setup.clock().toLocal().date());
    // The dialog opens on the planned day, or on today if none is set. Its answer may come after
    // the page is gone, hence the QPointer, and an empty answer leaves the planned day as it was.
    showOrvelDatePicker(
        this, _plannedDate.value_or(today), Instant::local(2000, 1, 1), Instant::local(2100, 1, 1),
        [page = QPointer(this)](std::optional<QDate> picked) {
            if (page && picked)
                page->_setPlannedDate(localMidnight(*picked));
        },
        {.cancelText = u"Vazgeç"_s, .confirmText = u"Seç"_s, .helpText = u"Yeni görev için planlanan tarih seç"_s});
}

void WidgetQuickTaskPage::_pickAssignment()
{
    if (!_controlsEnabled() || !_isReady())
        return;
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    const auto categories = _usableCategories();
    const auto platforms = _usablePlatforms();
    // The sheet works on the lists as they are now, and _submit() checks the chosen id again in
    // case they change later.
    showWidgetAssignmentSheet(this, flattenWidgetCategories(categories), platforms,
                              WidgetTaskAssignment::fromSelection(categories, _categoryId, _platformId, platforms),
                              [page = QPointer(this)](std::optional<WidgetTaskAssignment> picked) {
                                  // The controls are tested a second time, because a creation or a
                                  // cancel may have begun while the sheet was open.
                                  if (!page || !picked || !page->_controlsEnabled())
                                      return;
                                  // Both ids are replaced together, so an earlier choice of the
                                  // other kind does not stay behind. _submit() would pass neither
                                  // id if both were set.
                                  page->_categoryId = picked->categoryId;
                                  page->_platformId = picked->platformId;
                                  page->_refresh();
                              });
}

void WidgetQuickTaskPage::_submit()
{
    // The title stays enabled while the database is being prepared, so Return can arrive here
    // although the submit button is inactive.
    if (!_controlsEnabled() || !_isReady())
        return;
    const QString title = _title->text().trimmed();
    // A title of spaces alone is empty after trimming and stops here, before the task commands are
    // reached.
    if (title.isEmpty()) {
        _error = u"Görev başlığı boş olamaz."_s;
        _refresh();
        _title->setFocus();
        return;
    }
    // Set before the creation starts, so a further _submit() or _cancel() arriving during it is
    // turned away by _controlsEnabled(). The error of an earlier attempt is cleared at the same
    // time.
    _busy = true;
    _error.reset();
    _refresh();
    // The chosen id may have left the lists since it was picked, so it is looked up again.
    const auto categories = _usableCategories();
    const auto platforms = _usablePlatforms();
    const bool categoryUsable =
        _categoryId && std::ranges::find(categories, _categoryId, &Category::id) != categories.end();
    const bool platformUsable =
        _platformId && std::ranges::find(platforms, _platformId, &CreatorPlatform::id) != platforms.end();
    // An id is passed on only if it is still usable and the other kind is not chosen. If category
    // 7 was picked and has since been deleted, the task is created without a category.
    const CommandResult<Task> result = _setup.container->read(taskCommandsProvider)->createRoot(
        title, {.categoryId = !_platformId && categoryUsable ? _categoryId : std::nullopt,
                .platformId = !_categoryId && platformUsable ? _platformId : std::nullopt,
                .plannedDate = _plannedDate});
    // After a failure the title, day and assignment are kept for another try. _busy has to be
    // cleared before _refresh(), which enables the title again, because a disabled field cannot
    // take the focus.
    if (const auto failure = result.failure()) {
        _busy = false;
        _error = failure->message.isEmpty() ? u"Görev eklenemedi. Yeniden deneyin."_s : failure->message;
        _refresh();
        _title->setFocus();
        return;
    }
    // _busy stays true after a success, so the submit button keeps "Ekleniyor…" until the window
    // goes.
    _setup.container->controller(telemetryControllerProvider)->record(u"widget_task_added"_s);
    _finish(true);
}

void WidgetQuickTaskPage::_cancel()
{
    if (_controlsEnabled())
        _finish(false);
}

// The exchange lets the first call through and turns later ones away, so the callback is scheduled
// at most once. _finishing is already set when _refresh() runs, which is what makes the controls
// inactive. The timer is bound to the page and does not fire if the page is destroyed first.
void WidgetQuickTaskPage::_finish(bool created)
{
    if (std::exchange(_finishing, true))
        return;
    _refresh();
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    // One turn of the event loop lets the inactive controls show before the window goes.
    QTimer::singleShot(0, this, [this, created] { _setup.finish(created, _setup.sessionId); });
}

// Called at the end of the animation and from the path without one. The title can take the focus
// only when its card is visible, hence the test for 1, and a page that is already submitting or
// closing is left alone.
void WidgetQuickTaskPage::_focusTitleWhenSettled()
{
    if (!_busy && !_finishing && _entrance >= 1)
        _title->setFocus();
}

// Gives the card's laid-out place in page coordinates, which is there even while the card is
// hidden, because its size is retained. Without a size yet it falls back to a centred box: a page
// 800 wide gives a width of 560 at x 120.
QRectF WidgetQuickTaskPage::_targetRect() const
{
    const QRect measured(_card->mapTo(this, QPoint(0, 0)), _card->size());
    if (measured.width() > 0 && measured.height() > 0)
        return measured;
    const double w = std::min(double(width()), kCardWidth);
    return {(width() - w) / 2, 0, w, 520};
}

QRectF WidgetQuickTaskPage::_sourceRect() const
{
    const double ratio = devicePixelRatioF();
    // A ratio that is zero or not finite cannot be divided by, so it leads to the fallback bar as
    // well.
    if (_setup.sourceBounds && std::isfinite(ratio) && ratio > 0) {
        const QRectF &bounds = *_setup.sourceBounds;
        // Screen pixels into this page's coordinates: the page's own place on the screen stands
        // where the system's insets would.
        const QPointF origin = mapToGlobal(QPointF(0, 0));
        // With a ratio of 2, a left edge at pixel 200 and a page starting at 40, the result is 200
        // / 2 - 40 = 60.
        return QRectF(bounds.topLeft() / ratio - origin, bounds.bottomRight() / ratio - origin);
    }
    const QRectF target = _targetRect();
    // The bar is 64 narrower than the card: a card of 368 on a page of 400 gives 304. The upper
    // bound is never below 80, since std::clamp needs its lower bound not to exceed the upper one.
    const double available = width();
    const double barWidth =
        std::clamp(std::min(target.width() - 64, available - 64), 80.0, std::max(available, 80.0));
    return {target.center().x() - barWidth / 2, target.top() + 102, barWidth, 56};
}

// The one place where the entrance value changes, so card, overlay and scrim stay in step. Both
// rectangles are computed afresh on each call, which lets a running animation follow a resize.
void WidgetQuickTaskPage::_setEntrance(double value)
{
    _entrance = value;
    if (value >= 1)
        _card->show();
    const QRectF target = _targetRect();
    _overlay->show(lerp(_sourceRect(), target, value), target, value);
    update();
}

void WidgetQuickTaskPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The scrim darkens with the entrance: its alpha is 61 halfway and 122 at the end.
    painter.fillRect(rect(), QColor(0, 0, 0, int(std::lround(255 * 0.48 * _entrance))));
}

// While the card is hidden during the entrance, presses on its place arrive here too, which is why
// the position is tested. It is mapped into the card's parent first, because geometry() is in that
// widget's coordinates and the parent may be scrolled.
void WidgetQuickTaskPage::mousePressEvent(QMouseEvent *event)
{
    // A tap beside the card cancels; the card keeps its own taps.
    if (!_card->geometry().contains(_card->parentWidget()->mapFrom(this, event->position().toPoint())))
        _cancel();
}

void WidgetQuickTaskPage::keyPressEvent(QKeyEvent *event)
{
    // Returning without the base call leaves the event accepted, so the key does not travel on to
    // a parent.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        _cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WidgetQuickTaskPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The 32 is the sum of the outer layout's left and right margins: a page of 400 gives a card
    // of 368, one of 1000 gives 560.
    _card->setFixedWidth(int(std::min(width() - 32.0, kCardWidth)));
    _overlay->setGeometry(rect());
    // The value is unchanged; the call recomputes the rectangles for the new size.
    _setEntrance(_entrance);
}

void WidgetQuickTaskPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A page that is hidden and shown again does not replay the entrance.
    if (std::exchange(_entranceStarted, true))
        return;
    // The card's place is known once it is laid out, after the first show.
    QTimer::singleShot(0, this, [this] {
        // A style that turns animations off (a zero duration) gets the card in place at once.
        if (style()->styleHint(QStyle::SH_Widget_Animation_Duration, nullptr, this) == 0) {
            // The animation never runs on this path, so its finished signal cannot set the focus
            // and it is done here.
            _setEntrance(1);
            _focusTitleWhenSettled();
            return;
        }
        // The picture is taken once, before the first frame, and grab() can render the card
        // although it is hidden. A change made during the animation is seen when the real card
        // appears.
        _overlay->setCard(_card->grab());
        _entranceAnimation.start();
    });
}

} // namespace orvel
