#pragma once

#include "core/utils/enum_table.h"
#include "domain/models/creator/creator_content_idea.h"
#include "domain/models/routine.h"
#include "domain/models/task.h"

#include <QString>
#include <optional>

namespace orvel {

enum class FocusCandidateKind { task, routine, contentIdea };

// The codes name a candidate's tile in keys ("focus-candidate-idea-3").
template <>
struct EnumTable<FocusCandidateKind> {
    static constexpr EnumEntry<FocusCandidateKind> entries[] = {
        {FocusCandidateKind::task, u"task"},
        {FocusCandidateKind::routine, u"routine"},
        {FocusCandidateKind::contentIdea, u"idea"},
    };
};

struct FocusCandidateFields {
    FocusCandidateKind kind = FocusCandidateKind::task;
    qint64 id = 0;
    QString title{};
    QString contextLabel{}; // the category path, or the platform label of a content idea
    qint64 contextPriority = 3;
    qint64 score = 0; // higher is better
    QString reason{};   // the reasons joined by " · "
    std::optional<Task> task{};
    std::optional<Routine> routine{};
    std::optional<CreatorContentIdea> idea{};
};

// One item the focus page proposes to work on now.
class FocusCandidate {
public:
    explicit FocusCandidate(FocusCandidateFields fields) : _f(std::move(fields)) {}

    FocusCandidateKind kind() const { return _f.kind; }
    qint64 id() const { return _f.id; }
    const QString &title() const { return _f.title; }
    const QString &contextLabel() const { return _f.contextLabel; }
    qint64 contextPriority() const { return _f.contextPriority; }
    qint64 score() const { return _f.score; }
    const QString &reason() const { return _f.reason; }
    const std::optional<Task> &task() const { return _f.task; }
    const std::optional<Routine> &routine() const { return _f.routine; }
    const std::optional<CreatorContentIdea> &idea() const { return _f.idea; }

private:
    FocusCandidateFields _f;
};

} // namespace orvel
