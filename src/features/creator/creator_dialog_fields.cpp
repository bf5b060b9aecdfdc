/*
 * Provides the caption label and the optional date row of the creator dialogs. The row keeps its
 * day in one member; picking and clearing both change it and then call _show(), which updates the
 * button, the clear button and the listener together. A new way to change the day must end in
 * _show() as well.
 */
#include "features/creator/creator_dialog_fields.h"

#include "ui/dialogs/orvel_date_picker.h"
#include "ui/widgets/orvel_icons.h"
#include "features/shared/texts/budget_date_text.h"
#include "features/shared/document/text_styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace orvel {

QLabel *creatorDialogCaption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(smallBodyFont(label->font()));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

void CreatorOptionalDateRow::setLeadingIcon(OrvelIcon icon)
{
    _button->setIcon(orvelIcon(icon, palette().color(QPalette::ButtonText)));
}

CreatorOptionalDateRow::CreatorOptionalDateRow(const QString &key, const QString &emptyLabel, const QString &pickerHelp,
                                               std::optional<Instant> day, std::function<void()> changed, QWidget *parent)
    : QWidget(parent), _emptyLabel(emptyLabel), _pickerHelp(pickerHelp), _day(std::move(day)),
      _changed(std::move(changed)), _button(new QPushButton),
      _clear(new OrvelIconButton(OrvelIcon::close, u"Tarihi kaldır"_s))
{
    _button->setObjectName(key);
    setLeadingIcon(OrvelIcon::event);
    _button->setMinimumHeight(40);
    _button->setStyleSheet(u"QPushButton { text-align: left; padding-left: 12px; }"_s);
    connect(_button, &QPushButton::clicked, this, [this] { _pick(); });
    _clear->setObjectName(key + u"-clear"_s);
    connect(_clear, &QToolButton::clicked, this, [this] {
        _day.reset();
        _show();
    });
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(_button, 1);
    row->addWidget(_clear);
    // This first call already runs `changed`, before the caller has a pointer to the row, so the
    // callback must not rely on one.
    _show();
}

void CreatorOptionalDateRow::_pick()
{
    // The row may be gone by the time the picker answers, so its callback holds a guarded pointer
    // instead of `this`.
    const QPointer<CreatorOptionalDateRow> alive(this);
    showOrvelDatePicker(
        this, _day.value_or(startOfLocalDay(Instant::now())), Instant::local(2000, 1, 1), Instant::local(2100, 1, 1),
        [alive](std::optional<QDate> picked) {
            // An empty answer leaves the day as it was; only the clear button removes it.
            if (!picked || !alive)
                return;
            alive->_day = Instant::local(picked->year(), picked->month(), picked->day());
            alive->_show();
        },
        {.cancelText = u"Vazgeç"_s, .confirmText = u"Seç"_s, .helpText = _pickerHelp});
}

void CreatorOptionalDateRow::_show()
{
    _button->setText(_day ? formatBudgetDate(*_day) : _emptyLabel);
    _clear->setVisible(_day.has_value());
    // Called last, so a listener that reads day() finds the new value with the buttons already
    // updated. It also runs when the same day is picked again.
    if (_changed)
        _changed();
}

} // namespace orvel
