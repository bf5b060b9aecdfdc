#pragma once

#include "domain/models/timer_history_entry.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace orvel {

class ProviderContainer;

// The snack bar of the timer's editors: takes away the message on screen and shows `text`.
void showTimerEditorMessage(QWidget *page, const QString &text);

struct TimerRecordEditorRequest {
    std::optional<TimerHistoryEntry> existing{};
    // A new record's target, used only when both are given.
    std::optional<TimerRecordType> preferredType{};
    std::optional<qint64> preferredId{};
};

// Adds a record by hand or corrects `existing`: loads the targets, opens the editor, asks when
// the span overlaps other records, saves through the timer history commands and reports the
// outcome on `page`'s snack bar. `ended` runs once when the flow is over, whatever its outcome,
// unless the page went away first.
void showTimerRecordEditor(QWidget *page, const ProviderContainer &container, TimerRecordEditorRequest request,
                           std::function<void()> ended = {});

// A new record on one creator platform, for the platform cards.
void showCreatorPlatformManualTimerEditor(QWidget *page, const ProviderContainer &container, qint64 platformId,
                                          std::function<void()> ended = {});

} // namespace orvel
