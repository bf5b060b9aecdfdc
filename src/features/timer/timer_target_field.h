#pragma once

#include "domain/models/timer_record_target.h"

#include <QPushButton>

class QLabel;

namespace orvel {

class OrvelIconLabel;

// The field a timer's editors choose their target with, framed like an input: the kind's icon,
// the target's title ("<key>-title") over the kind's label and context ("<key>-kind"), and an
// unfold chevron. A press is the owner's to answer.
class TimerTargetField : public QPushButton {
public:
    explicit TimerTargetField(const QString &key, QWidget *parent = nullptr);

    void setTarget(const TimerRecordTarget &target);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    OrvelIconLabel *_icon;
    QLabel *_title;
    QLabel *_kind;
};

} // namespace orvel
