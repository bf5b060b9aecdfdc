#pragma once

#include "domain/models/creator/creator_platform.h"
#include "domain/models/creator/creator_platform_goal.h"
#include "domain/models/routine.h"

#include <functional>
#include <optional>
#include <vector>

class QDialog;
class QWidget;

namespace orvel {

// What the goal editor gives back: the platform, the trimmed name, the period, a positive
// target, the linked routine (none when a new one is to be made) and whether to make one.
struct PlatformGoalDraft {
    qint64 platformId = 0;
    QString name;
    CreatorPlatformGoalPeriod period = CreatorPlatformGoalPeriod::weekly;
    qint64 targetCount = 1;
    std::optional<qint64> routineId{};
    bool createRoutine = false;
};

// Opens "Platform hedefi ekle" or "Hedefi düzenle" ("creator-goal-editor"). "Kaydet" closes it
// with the draft only for a name that is not blank and a whole target above 0; otherwise it
// stays open without a word. "Vazgeç" or a dismissal give nothing.
QDialog *showPlatformGoalEditor(QWidget *context, std::vector<CreatorPlatform> platforms, std::vector<Routine> routines,
                                std::optional<CreatorPlatformGoal> existing,
                                std::function<void(std::optional<PlatformGoalDraft>)> onResult);

} // namespace orvel
