/*
 * Implements the dialog that adds or edits a platform goal and gives the result back as a draft,
 * without storing anything itself. Its constructor fills the fields from the existing goal or from
 * defaults, and _submit checks them and hands the draft to _pop. Ids travel as item data of the
 * two combo boxes, so the draft names platform and routine by id and not by title. The create box
 * and the routine list exclude each other: a draft either asks for a new routine or may link a
 * listed one.
 */
#include "features/creator/goals/platform_goal_editor.h"

#include "core/utils/text.h"
#include "ui/dialogs/orvel_dialog.h"
#include "features/creator/creator_dialog_fields.h"
#include "features/shared/widgets/alert_dialog.h"
#include "features/shared/document/text_styles.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

class PlatformGoalEditor : public AlertDialog {
public:
    // The lists and the existing goal are read only during construction; no reference to them is
    // kept.
    PlatformGoalEditor(QWidget *root, const std::vector<CreatorPlatform> &platforms, const std::vector<Routine> &routines,
                       const std::optional<CreatorPlatformGoal> &existing, DialogPop<PlatformGoalDraft> pop)
        : AlertDialog(root, existing ? u"Hedefi düzenle"_s : u"Platform hedefi ekle"_s, u"Vazgeç"_s, u"Kaydet"_s),
          _pop(std::move(pop)), _platform(new QComboBox), _name(new QLineEdit), _target(new QLineEdit),
          _routine(new QComboBox), _createRoutine(new QCheckBox(u"Aynı adla yeni rutin oluştur ve bağla"_s))
    {
        setObjectName(u"creator-goal-editor"_s);
        setFixedWidth(460 + 48);
        // Set before the period buttons are made, because they compare with it to decide which one
        // starts checked.
        _period = existing ? existing->period() : CreatorPlatformGoalPeriod::weekly;

        _platform->setObjectName(u"creator-goal-platform"_s);
        _platform->setMinimumHeight(40);
        // A platform without an id cannot be linked to a goal, so it is not offered.
        for (const CreatorPlatform &platform : platforms)
            if (platform.id())
                _platform->addItem(platform.name(), *platform.id());
        // findData gives -1 for a platform that is not in the list, and max turns that into the
        // first entry. With no platforms at all the box stays without a selection, which _submit
        // refuses.
        if (existing)
            _platform->setCurrentIndex(std::max(0, _platform->findData(existing->platformId())));
        content()->addWidget(creatorDialogCaption(u"Platform"_s));
        content()->addWidget(_platform);

        _name->setObjectName(u"creator-goal-name"_s);
        _name->setPlaceholderText(u"Örn. Video, Shorts, Canlı Yayın"_s);
        _name->setText(existing ? existing->name() : QString());
        _name->setMinimumHeight(40);
        content()->addWidget(creatorDialogCaption(u"Hedef adı"_s));
        content()->addWidget(_name);

        auto *line = new QHBoxLayout;
        auto *periods = new QButtonGroup(this);
        // Exactly one period stays checked: choosing one unchecks the other, and clicking the
        // checked one leaves it on.
        periods->setExclusive(true);
        for (const auto &[period, label, key] :
             {std::tuple{CreatorPlatformGoalPeriod::weekly, u"Haftalık"_s, u"creator-goal-weekly"_s},
              std::tuple{CreatorPlatformGoalPeriod::monthly, u"Aylık"_s, u"creator-goal-monthly"_s}}) {
            auto *segment = new QPushButton(label);
            segment->setObjectName(key);
            segment->setCheckable(true);
            segment->setChecked(period == _period);
            segment->setMinimumHeight(40);
            periods->addButton(segment);
            connect(segment, &QPushButton::clicked, this, [this, period] { _period = period; });
            line->addWidget(segment);
        }
        line->addStretch(1);
        auto *targetColumn = new QVBoxLayout;
        targetColumn->addWidget(creatorDialogCaption(u"Hedef adet"_s));
        _target->setObjectName(u"creator-goal-target"_s);
        _target->setFixedWidth(120);
        _target->setMinimumHeight(40);
        // Only a hint to on-screen keyboards. Other text can still be entered, so _submit checks
        // the number.
        _target->setInputMethodHints(Qt::ImhDigitsOnly);
        _target->setText(QString::number(existing ? existing->targetCount() : 1));
        targetColumn->addWidget(_target);
        line->addLayout(targetColumn);
        content()->addLayout(line);

        _routine->setObjectName(u"creator-goal-routine"_s);
        _routine->setMinimumHeight(40);
        // This entry has to stay first and carry an empty value: index 0 is the fallback of the
        // selection and of the create box, and _submit reads the empty value as no routine.
        _routine->addItem(u"Rutin bağlama"_s, QVariant());
        // Archived routines are not offered. A goal linked to one of them, or to a routine that no
        // longer exists, opens with the first entry selected.
        for (const Routine &routine : routines)
            if (routine.id() && !routine.isArchived())
                _routine->addItem(routine.title(), *routine.id());
        if (existing && existing->routineId())
            _routine->setCurrentIndex(std::max(0, _routine->findData(*existing->routineId())));
        content()->addWidget(creatorDialogCaption(u"Bağlı rutin (isteğe bağlı)"_s));
        content()->addWidget(_routine);

        _createRoutine->setObjectName(u"creator-goal-create-routine"_s);
        connect(_createRoutine, &QCheckBox::toggled, this, [this](bool ticked) {
            // The new routine replaces any chosen one, and unticking does not bring it back.
            if (ticked)
                _routine->setCurrentIndex(0);
            // Disabled while the box is ticked, so no routine can be chosen beside the one to be
            // created.
            _routine->setEnabled(!ticked);
        });
        content()->addWidget(_createRoutine);
        auto *subtitle = new QLabel(u"Rutin platforma bağlanır; tamamlamaları hedefi ilerletir."_s);
        subtitle->setFont(smallBodyFont(subtitle->font()));
        subtitle->setWordWrap(true);
        content()->addWidget(subtitle);

        cancelButton()->setObjectName(u"creator-goal-editor-cancel"_s);
        confirmButton()->setObjectName(u"creator-goal-editor-save"_s);
        connect(cancelButton(), &QPushButton::clicked, this, &QDialog::reject);
        connect(confirmButton(), &QPushButton::clicked, this, [this] { _submit(); });
        connect(_name, &QLineEdit::returnPressed, this, [this] { _submit(); });
        connect(_target, &QLineEdit::returnPressed, this, [this] { _submit(); });
        // Focus is set when the event loop runs again, after construction has finished. With _name
        // as the timer's context the call is dropped if the field is destroyed first.
        QTimer::singleShot(0, _name, [name = _name] { name->setFocus(); });
    }

private:
    // Invalid input returns without calling _pop, which leaves the dialog open with its fields
    // unchanged.
    void _submit()
    {
        const QString name = trimUnicode(_name->text());
        bool whole = false;
        // The whole text has to be an integer that fits 64 bits: "12" with spaces around it gives
        // 12, while an empty field, "2.5" or "5 a" clear `whole`. 0 and negative numbers parse but
        // are refused below.
        const qint64 target = trimUnicode(_target->text()).toLongLong(&whole);
        if (name.isEmpty() || !whole || target <= 0 || _platform->currentIndex() < 0)
            return;
        // A ticked box takes precedence over the list, so routineId stays empty whenever a new
        // routine is asked for.
        const bool create = _createRoutine->isChecked();
        const QVariant routine = _routine->currentData();
        _pop(PlatformGoalDraft{.platformId = _platform->currentData().toLongLong(),
                               .name = name,
                               .period = _period,
                               .targetCount = target,
                               .routineId = create || routine.isNull() ? std::nullopt
                                                                       : std::optional<qint64>(routine.toLongLong()),
                               .createRoutine = create});
    }

    // Called only with a valid draft; cancelling goes through QDialog::reject instead.
    DialogPop<PlatformGoalDraft> _pop;
    // Follows the clicked period button, so _submit does not have to ask the button group.
    CreatorPlatformGoalPeriod _period;
    QComboBox *_platform;
    QLineEdit *_name;
    QLineEdit *_target;
    QComboBox *_routine;
    QCheckBox *_createRoutine;
};

} // namespace

// The lists and the goal move into the builder function, which owns them until the editor has been
// constructed from them. onResult receives an empty optional when the dialog closes without a
// draft.
QDialog *showPlatformGoalEditor(QWidget *context, std::vector<CreatorPlatform> platforms, std::vector<Routine> routines,
                                std::optional<CreatorPlatformGoal> existing,
                                std::function<void(std::optional<PlatformGoalDraft>)> onResult)
{
    return showOrvelDialog<PlatformGoalDraft>(
        context,
        [platforms = std::move(platforms), routines = std::move(routines),
         existing = std::move(existing)](QWidget *root, DialogPop<PlatformGoalDraft> pop) -> QDialog * {
            return new PlatformGoalEditor(root, platforms, routines, existing, std::move(pop));
        },
        std::move(onResult));
}

} // namespace orvel
