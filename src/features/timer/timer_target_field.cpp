/*
 * A push button that carries its own layout of icon, two lines of text and chevron in place of the
 * button's text. The constructor builds the parts once, and setTarget only refills them, so it can
 * be called again whenever the choice changes.
 */
#include "features/timer/timer_target_field.h"

#include "core/utils/enum_table.h"
#include "features/shared/document/text_styles.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/kind_icons.h"
#include "ui/widgets/orvel_icons.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace orvel {

TimerTargetField::TimerTargetField(const QString &key, QWidget *parent)
    : QPushButton(parent), _icon(new OrvelIconLabel(OrvelIcon::timer, ThemeInk::text, 22)), _title(new ElidedLabel), _kind(new ElidedLabel)
{
    setObjectName(key);
    setStyleSheet(u"QPushButton { text-align: left; border: 1px solid palette(mid); border-radius: 6px; }"_s);
    _title->setObjectName(key + u"-title"_s);
    _kind->setObjectName(key + u"-kind"_s);
    _kind->setFont(smallBodyFont(_kind->font()));
    _kind->setForegroundRole(QPalette::PlaceholderText);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    row->addWidget(_icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(_title);
    texts->addWidget(_kind);
    row->addLayout(texts, 1);
    row->addWidget(new OrvelIconLabel(OrvelIcon::expandMore, ThemeInk::text, 18));
    // Runs after the layouts are in place, since only then are the labels children of the button;
    // without it they could take the mouse events meant for the button.
    for (QLabel *part : findChildren<QLabel *>())
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TimerTargetField::setTarget(const TimerRecordTarget &target)
{
    _icon->setIcon(iconOf(target.type), ThemeInk::text);
    _title->setText(target.title);
    // The separator appears only with a context, so a target without one shows the bare kind
    // label.
    _kind->setText(target.contextLabel.isEmpty() ? label(target.type) : label(target.type) + u" · "_s + target.contextLabel);
}

// QPushButton measures its own text and icon, which are unset here, so both hints come from the
// layout instead.
QSize TimerTargetField::sizeHint() const { return layout()->sizeHint(); }
QSize TimerTargetField::minimumSizeHint() const { return layout()->minimumSize(); }

} // namespace orvel
