/*
 * Lets the user edit one half of a week's goal, the target or the limit, in a modal-style form and
 * hands the resulting goal to a callback. The dialog turns the goal into editable texts and sets
 * of ticked ids, then builds a single card for the half being edited. Ticks change those sets
 * while the form is open, whereas the hours and minutes are read back only on saving. The original
 * goal, the edited fields and the chosen half then go together into savedWeeklyGoal.
 */
#include "features/focus/goals/weekly_goal_editor.h"

#include "ui/dialogs/orvel_dialog.h"
#include "ui/widgets/dialog_button_styles.h"
#include "features/focus/goals/weekly_goal_editor_rules.h"
#include "features/focus/goals/weekly_goal_editor_selection.h"
#include "features/shared/widgets/dashboard_card.h"
#include "features/shared/document/text_styles.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kWeeklyEditorWidth = 560;
constexpr int kWeeklyEditorTitlePixelSize = 20;
// What the editor leaves free of its window's height.
constexpr int kWeeklyEditorWindowMargin = 96;
// Used twice in a number field: between the unit and the right edge, and between the typed text
// and the unit.
constexpr int kWeeklyEditorUnitGap = 10;

// Plain text format shows a string with angle brackets as it is instead of as markup. Word wrap
// makes the label's height depend on its width, which the dialog takes into account when it sizes
// itself.
QLabel *weeklyEditorText(const QString &key, const QString &text, bool small)
{
    auto *label = new QLabel(text);
    label->setObjectName(key);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (small) {
        label->setFont(smallBodyFont(label->font()));
        label->setForegroundRole(QPalette::PlaceholderText);
    }
    return label;
}

QLabel *weeklyEditorHeading(const QString &key, const QString &text)
{
    QLabel *heading = weeklyEditorText(key, text, false);
    heading->setFont(mediumTitleFont(heading->font()));
    return heading;
}

// A number field with its caption above it and its unit inside it at the right end.
QWidget *weeklyEditorNumberField(QLineEdit *field, const QString &key, const QString &caption, const QString &unit)
{
    field->setObjectName(key);
    // A hint for input methods such as on-screen keyboards, not a validator; the text stays a
    // string until savedWeeklyGoal receives it.
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    auto *unitLabel = new QLabel(unit, field);
    unitLabel->setForegroundRole(QPalette::PlaceholderText);
    // A click on the unit reaches the field beneath, so it places the cursor there like a click
    // anywhere else in the field.
    unitLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A layout on the line edit itself keeps the unit at the right end whenever the field is
    // resized; the stretch pushes it there.
    auto *inside = new QHBoxLayout(field);
    inside->setContentsMargins(0, 0, kWeeklyEditorUnitGap, 0);
    inside->addStretch(1);
    inside->addWidget(unitLabel);
    // The layout does not move the field's own text, so without this margin a long number would
    // run under the unit. A unit 14 px wide reserves 14 + 10 = 24 px.
    field->setTextMargins(0, 0, unitLabel->sizeHint().width() + kWeeklyEditorUnitGap, 0);

    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(weeklyEditorText(key + u"-caption"_s, caption, true));
    column->addWidget(field);
    return box;
}

// The tree becomes a flat list of rows, each keeping its depth so that the nesting is not lost.
std::vector<WeeklyGoalChoice> weeklyCategoryChoices(const std::vector<Category> &categories)
{
    std::vector<WeeklyGoalChoice> choices;
    for (const WeeklyGoalCategoryRow &row : flattenWeeklyGoalCategories(categories))
        choices.push_back({row.category.id(), row.category.name(), row.depth});
    return choices;
}

// Platforms have no nesting, so depth 0 lets them use the same selection widget as the categories.
std::vector<WeeklyGoalChoice> weeklyPlatformChoices(const std::vector<CreatorPlatform> &platforms)
{
    std::vector<WeeklyGoalChoice> choices;
    for (const CreatorPlatform &platform : platforms)
        choices.push_back({platform.id(), platform.name(), 0});
    return choices;
}

// The editor of one half of a week's goal. The rows of the category tree are made once, when it
// opens; the ticks live in `_fields` until "Kaydet" turns them into the goal.
class WeeklyGoalEditorDialog : public QDialog {
public:
    // `root` is both the dialog's parent and the measure for its greatest height. The two line
    // edits start without a parent and join the widget tree through the card that is built below.
    WeeklyGoalEditorDialog(QWidget *root, WeeklyGoalEditorInput input, DialogPop<FocusWeeklyGoal> pop)
        : QDialog(root), _input(std::move(input)), _fields(weeklyGoalEditorFieldsOf(_input.goal)),
          _hours(new QLineEdit), _minutes(new QLineEdit)
    {
        const bool target = _input.editingTarget;
        setObjectName(u"focus-weekly-goal-editor"_s);
        const QString title = target ? u"Haftalık çalışma hedefini düzenle"_s : u"Haftalık sınırı düzenle"_s;
        setWindowTitle(title);

        auto *content = new QWidget;
        content->setFixedWidth(kWeeklyEditorWidth);
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        QLabel *heading = weeklyEditorText(u"focus-weekly-editor-title"_s, title, false);
        QFont large = heading->font();
        large.setPixelSize(kWeeklyEditorTitlePixelSize);
        heading->setFont(large);
        column->addWidget(heading);
        column->addWidget(weeklyEditorText(
            u"focus-weekly-editor-note"_s,
            target ? u"Yalnızca hedef ve hedef kapsamı değişir. Haftalık sınır korunur."_s
                   : u"Yalnızca sınır ve sınır kapsamı değişir. Haftalık çalışma hedefi korunur."_s,
            true));
        // Just one card is built, which is why both can use the same pair of line edits and the
        // same object names for their headings.
        column->addWidget(target ? _targetCard() : _limitCard());

        auto *scroll = new QScrollArea;
        scroll->setObjectName(u"focus-weekly-editor-scroll"_s);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(true);
        scroll->setWidget(content);
        // The scroll bar's extent is added to the content's width, so the bar stands beside the
        // form and does not cover its right edge.
        scroll->setFixedWidth(kWeeklyEditorWidth + scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        // Runs the layout before the dialog is shown, so that the height read next takes in the
        // finished card.
        column->activate();
        // The wrapped texts need the height for this exact width; the plain size hint could assume
        // another line count.
        const int wanted = content->hasHeightForWidth() ? content->heightForWidth(kWeeklyEditorWidth)
                                                         : content->sizeHint().height();
        // The form gets the height it wants up to the window's height less the margin, and scrolls
        // beyond that. In a window 800 px high the cap is 704: a form of 500 stays 500, one of 900
        // becomes 704. A window of 250 would leave 154, which is raised to 200.
        scroll->setFixedHeight(std::min(wanted, std::max(200, root->height() - kWeeklyEditorWindowMargin)));

        auto *cancel = new QPushButton(u"Vazgeç"_s);
        cancel->setObjectName(u"focus-weekly-editor-cancel"_s);
        styleTextDialogAction(*cancel);
        auto *save = new QPushButton(u"Kaydet"_s);
        save->setObjectName(u"focus-weekly-editor-save"_s);
        styleFilledDialogAction(*save, true);
        // Cancelling never runs _save, so changed ticks and numbers do not become a goal.
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        // _save runs at the click, not when the handler is connected, so it reads what the fields
        // hold at that moment.
        connect(save, &QPushButton::clicked, this, [this, pop = std::move(pop)] { pop(_save()); });

        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(24, 24, 24, 20);
        outer->setSpacing(16);
        outer->addWidget(scroll);
        outer->addLayout(dialogActionRow({cancel, save}));
    }

private:
    // The hours and minutes side by side, equally wide.
    QHBoxLayout *_durationRow(const QString &prefix, const QString &hours, const QString &minutes)
    {
        _hours->setText(hours);
        _minutes->setText(minutes);
        // The row has no parent yet; its widgets become children of the card once the card's
        // column takes the row with addLayout.
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        // The prefix keeps the object names of the halves apart: "focus-weekly-editor-hours" for
        // the target, "focus-weekly-editor-limit-hours" for the limit.
        row->addWidget(weeklyEditorNumberField(_hours, prefix + u"hours"_s, u"Saat"_s, u"sa"_s), 1);
        row->addWidget(weeklyEditorNumberField(_minutes, prefix + u"minutes"_s, u"Dakika"_s, u"dk"_s), 1);
        return row;
    }

    // `selected` is one of the sets in `_fields`, passed by reference so that ticks land where
    // _save finds them.
    WeeklyGoalSelection *_categories(const QString &key, const QString &title, std::set<qint64> &selected)
    {
        return new WeeklyGoalSelection(key, title, u"Henüz kategori yok."_s, weeklyCategoryChoices(_input.categories),
                                       selected);
    }
    WeeklyGoalSelection *_platforms(const QString &key, const QString &title, std::set<qint64> &selected)
    {
        return new WeeklyGoalSelection(key, title, u"Creator platformu bulunmuyor."_s,
                                       weeklyPlatformChoices(_input.platforms), selected);
    }

    QWidget *_targetCard()
    {
        auto *card = new DashboardCard;
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(12);
        column->addWidget(weeklyEditorHeading(u"focus-weekly-editor-heading"_s, u"Haftalık çalışma hedefi"_s));
        column->addWidget(weeklyEditorText(u"focus-weekly-editor-heading-note"_s,
                                           u"Minimum çalışma hedefini ve hedefe dahil edilecek kapsamı belirleyin."_s,
                                           true));
        column->addLayout(_durationRow(u"focus-weekly-editor-"_s, _fields.hours, _fields.minutes));
        column->addWidget(_categories(u"focus-weekly-editor-categories"_s, u"Dahil edilecek kategoriler"_s,
                                      _fields.categories));
        // Without the creator part no widget touches the platform set, so it keeps the ids read
        // from the goal.
        if (_input.creatorEnabled)
            column->addWidget(_platforms(u"focus-weekly-editor-platforms"_s, u"Dahil edilecek platformlar"_s,
                                         _fields.platforms));
        return card;
    }

    QWidget *_limitCard()
    {
        auto *card = new DashboardCard;
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(12);
        column->addWidget(weeklyEditorHeading(u"focus-weekly-editor-heading"_s, u"Haftalık sınır"_s));
        column->addWidget(weeklyEditorText(u"focus-weekly-editor-heading-note"_s,
                                           u"Hedeften bağımsız üst çalışma eşiğidir. 0 bırakırsanız sınırsız olur."_s,
                                           true));
        // Fills the shared line edits with the limit's values; _save has to write them back to the
        // same pair.
        column->addLayout(_durationRow(u"focus-weekly-editor-limit-"_s, _fields.limitHours, _fields.limitMinutes));
        column->addWidget(weeklyEditorHeading(u"focus-weekly-editor-scope-heading"_s, u"Sınır kapsamı"_s));
        column->addWidget(weeklyEditorText(
            u"focus-weekly-editor-scope-note"_s,
            _input.creatorEnabled
                ? u"Sınır yalnızca burada seçtiğiniz kategori ve platformların süresine uygulanır. Boş bırakırsanız hedef kapsamı kullanılır."_s
                : u"Sınır yalnızca burada seçtiğiniz kategorilerin süresine uygulanır. Boş bırakırsanız hedef kapsamı kullanılır."_s,
            true));
        // Leaving the limit's lists empty is a valid choice: effectiveLimitScope then takes the
        // target's scope as long as a limit is set.
        column->addWidget(
            _categories(u"focus-weekly-editor-limit-categories"_s, u"Sınır kategorileri"_s, _fields.limitCategories));
        if (_input.creatorEnabled)
            column->addWidget(
                _platforms(u"focus-weekly-editor-limit-platforms"_s, u"Sınır platformları"_s, _fields.limitPlatforms));
        return card;
    }

    // Copies the two texts into the half being edited and leaves the other half's as they were
    // when the dialog opened. The ticks need no copying, since they are already in `_fields`.
    FocusWeeklyGoal _save()
    {
        (_input.editingTarget ? _fields.hours : _fields.limitHours) = _hours->text();
        (_input.editingTarget ? _fields.minutes : _fields.limitMinutes) = _minutes->text();
        return savedWeeklyGoal(_input.goal, _fields, _input.editingTarget);
    }

    // Must stay declared before `_fields`: members are initialised in declaration order, and
    // `_fields` is made from `_input.goal`.
    WeeklyGoalEditorInput _input;
    WeeklyGoalEditorFields _fields;
    QLineEdit *_hours;
    QLineEdit *_minutes;
};

} // namespace

QDialog *showWeeklyGoalEditor(QWidget *context, WeeklyGoalEditorInput input,
                              std::function<void(std::optional<FocusWeeklyGoal>)> onResult)
{
    return showOrvelDialog<FocusWeeklyGoal>(
        context,
        [input = std::move(input)](QWidget *root, DialogPop<FocusWeeklyGoal> pop) mutable {
            // Moving the captured input out requires the mutable lambda and makes it good for one
            // call; a second dialog would get a moved-from input.
            return new WeeklyGoalEditorDialog(root, std::move(input), std::move(pop));
        },
        std::move(onResult));
}

} // namespace orvel
