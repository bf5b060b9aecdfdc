/*
 * Builds the frame and the form controls a budget editor is assembled from, and turns an amount's
 * text into minor units. The dialog's constructor lays out the heading, an empty column for
 * fields, the error line and the buttons; the add methods then append rows to that column and hand
 * back the input, which the caller reads when saving. connectActions follows, since it needs the
 * first field, and ties the caller's save function to the button. The segmented choice and the
 * date button each hold their current value themselves, so nothing is written back to a record
 * here.
 */
#include "features/budget/budget_editor_dialog.h"

#include "ui/dialogs/orvel_date_picker.h"
#include "ui/theme/orvel_theme.h"
#include "ui/widgets/dialog_button_styles.h"
#include "ui/widgets/dialog_error_line.h"
#include "core/utils/text.h"
#include "domain/models/money.h"
#include "features/shared/texts/budget_date_text.h"
#include "features/shared/document/text_styles.h"

#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

constexpr int kEditorWidth = 560;
constexpr int kEditorFieldHeight = 44;
constexpr int kEditorHeadingPixelSize = 22;

QLabel *editorCaption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(smallBodyFont(label->font()));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// The box is created without a parent and takes ownership of the caption and `field` through its
// layout. It gets its own parent once addRow puts it in the dialog's column.
QWidget *editorCaptioned(const QString &label, QWidget *field)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(editorCaption(label));
    column->addWidget(field);
    return box;
}

} // namespace

// A segment's position is both its button id and the value of selected(), so callers depend on the
// order of `segments`: of three segments, a click on the last gives 2. A `selected` outside the
// range checks no button, yet is returned until the first click.
BudgetSegmentedChoice::BudgetSegmentedChoice(const std::vector<Segment> &segments, int selected, QWidget *parent)
    : QWidget(parent), _selected(selected)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // A QButtonGroup is exclusive by default: checking one segment unchecks the other, and a click
    // on the checked one leaves it checked.
    auto *group = new QButtonGroup(this);
    const QColor text = palette().color(QPalette::ButtonText);
    for (std::size_t index = 0; index < segments.size(); ++index) {
        auto *button = new QPushButton(orvelIcon(segments[index].icon, text), segments[index].label);
        button->setObjectName(segments[index].key);
        button->setCheckable(true);
        button->setChecked(int(index) == selected);
        button->setMinimumHeight(40);
        button->setStyleSheet(u"QPushButton { border: 1px solid palette(mid); padding: 6px 12px; }"
                              "QPushButton:checked { background: %1; }"_s.arg(
                                  mixColors(palette().color(QPalette::Base), OrvelTheme::primary(), 0.28).name()));
        group->addButton(button, int(index));
        row->addWidget(button, 1);
    }
    // idClicked comes from clicks and not from setChecked, so the starting value has to be set in
    // the initializer list.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { _selected = id; });
}

// The time of day is dropped right away, so day() gives a midnight even if the user never opens
// the picker: an `initial` of 5 January 2025, 14:30 becomes 5 January 2025, 00:00.
BudgetDateButton::BudgetDateButton(const QString &key, OrvelIcon icon, const QString &prefix, const QString &pickerHelp,
                                   const Instant &initial, QWidget *parent)
    : QWidget(parent), _button(new QPushButton(orvelIcon(icon, palette().color(QPalette::ButtonText)), {})),
      _prefix(prefix), _pickerHelp(pickerHelp), _day(Instant::local(initial.year(), initial.month(), initial.day()))
{
    _button->setObjectName(key);
    _button->setMinimumHeight(kEditorFieldHeight);
    _button->setStyleSheet(u"QPushButton { text-align: left; padding-left: 12px; }"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_button);
    connect(_button, &QPushButton::clicked, this, [this] { _pick(); });
    _show();
}

Instant BudgetDateButton::day() const { return _day; }

void BudgetDateButton::_pick()
{
    // The picker's answer may come after this button has been destroyed with its dialog. The
    // QPointer is then null and the answer is dropped, where a captured `this` would dangle.
    const QPointer<BudgetDateButton> alive(this);
    showOrvelDatePicker(
        this, _day, Instant::local(2000, 1, 1), Instant::local(2100, 1, 1),
        [alive](std::optional<QDate> picked) {
            if (!picked || !alive)
                return;
            // The stored day and the label change together; without the second call the button
            // would go on showing the old date.
            alive->_day = Instant::local(picked->year(), picked->month(), picked->day());
            alive->_show();
        },
        {.cancelText = u"Vazgeç"_s, .confirmText = u"Seç"_s, .helpText = _pickerHelp});
}

void BudgetDateButton::_show() { _button->setText(_prefix + formatBudgetDate(_day)); }

BudgetEditorDialog::BudgetEditorDialog(QWidget *root, const QString &name, const QString &heading, bool editing)
    : QDialog(root), _fields(new QVBoxLayout), _error(new QLabel),
      _cancel(new QPushButton(u"Vazgeç"_s)),
      _save(new QPushButton(orvelIcon(editing ? OrvelIcon::check : OrvelIcon::add, OrvelTheme::onPrimary()),
                            editing ? u"Kaydet"_s : u"Ekle"_s))
{
    setObjectName(name);
    setWindowTitle(heading);
    auto *title = new QLabel(heading);
    title->setObjectName(name + u"-heading"_s);
    QFont large = title->font();
    large.setPixelSize(kEditorHeadingPixelSize);
    title->setFont(large);
    prepareDialogErrorLine(*_error, name + u"-error"_s, palette());
    _cancel->setObjectName(name + u"-cancel"_s);
    _save->setObjectName(name + u"-save"_s);
    styleTextDialogAction(*_cancel);
    styleFilledDialogAction(*_save, true);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(14);
    column->addWidget(title);
    // The field column is still empty here, but its place is fixed: rows added later land between
    // the heading and the error line, whatever the order of calls after construction.
    _fields->setSpacing(14);
    column->addLayout(_fields);
    column->addWidget(_error);
    column->addLayout(dialogActionRow({_cancel, _save}));
    // The content scrolls when the window is shorter than the dialog.
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, which is why the horizontal scroll bar can be
    // switched off; only the height can exceed the window.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content's layout has to be in place before setWidget, or the scroll area would not show
    // it. From here on the scroll area owns the content.
    scroll->setWidget(content);
    auto *whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(scroll);
    setMaximumWidth(kEditorWidth);
    resize(kEditorWidth, 640);
}

// The returned field belongs to the dialog through its row, so callers may keep the pointer only
// as long as the dialog lives. `key` becomes the object name.
QLineEdit *BudgetEditorDialog::addTextField(const QString &key, const QString &label, const QString &hint,
                                            OrvelIcon icon, const QString &text)
{
    auto *field = new QLineEdit(text);
    field->setObjectName(key);
    field->setPlaceholderText(hint);
    field->setMinimumHeight(kEditorFieldHeight);
    field->addAction(orvelIcon(icon, palette().color(QPalette::PlaceholderText)), QLineEdit::LeadingPosition);
    addRow(editorCaptioned(label, field));
    return field;
}

// Without an amount the field starts blank rather than with a zero, so a new record has to be
// given one.
QLineEdit *BudgetEditorDialog::addAmountField(const QString &key, std::optional<qint64> amountMinor)
{
    QLineEdit *field = addTextField(key, u"Tutar"_s, {}, OrvelIcon::payments,
                                    amountMinor ? formatBudgetMinorUnitsForInput(*amountMinor) : QString());
    // This only advises on-screen keyboards. Other text can still be typed or pasted, so
    // budgetEditorAmount has to check it on saving.
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto *suffix = new QLabel(u"₺"_s, field);
    suffix->setObjectName(key + u"-suffix"_s);
    // A layout set on the line edit itself keeps the currency sign at the right edge as the field
    // changes width.
    auto *inside = new QHBoxLayout(field);
    inside->setContentsMargins(0, 0, 12, 0);
    inside->addStretch(1);
    inside->addWidget(suffix);
    // Reserves room on the right so that a long amount does not run under the currency sign.
    field->setTextMargins(0, 0, 20, 0);
    return field;
}

QPlainTextEdit *BudgetEditorDialog::addNoteField(const QString &key, const QString &text)
{
    auto *field = new QPlainTextEdit(text);
    field->setObjectName(key);
    // Tab moves on to the next control instead of being typed into the note.
    field->setTabChangesFocus(true);
    // Two lines of text plus 18 px for the frame and margins: a line spacing of 17 gives 2 * 17 +
    // 18 = 52. Longer notes scroll inside the field.
    field->setFixedHeight(QFontMetrics(field->font()).lineSpacing() * 2 + 18);
    addRow(editorCaptioned(u"Not (isteğe bağlı)"_s, field));
    return field;
}

void BudgetEditorDialog::addRow(QWidget *widget) { _fields->addWidget(widget); }

// A later message replaces the earlier one, so the line holds one problem at a time.
void BudgetEditorDialog::showError(const QString &message)
{
    _error->setText(message);
    _error->show();
}

// Call this once per dialog: a second call would add a second connection, and one click would then
// run the save twice. `save` decides itself whether to close, as the button does not accept the
// dialog.
void BudgetEditorDialog::connectActions(QLineEdit *first, std::function<void()> save, bool editing)
{
    connect(_save, &QPushButton::clicked, this, save);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The zero timer waits until control is back in the event loop, because the dialog is still
    // being built at this point. With `first` as its context, the call is dropped if the field is
    // destroyed before then.
    if (!editing)
        QTimer::singleShot(0, first, [first] { first->setFocus(Qt::OtherFocusReason); });
}

std::optional<qint64> budgetEditorAmount(const QString &text)
{
    // Unreadable text and an amount of zero or less end in the same empty result, so a caller
    // needs one check and one message. The value is read only after the optional is known to hold
    // one.
    const std::optional<qint64> amount = parseBudgetMinorUnits(text);
    return amount && *amount > 0 ? amount : std::nullopt;
}

} // namespace orvel
