#pragma once

#include "core/utils/instant.h"

#include <QString>
#include <optional>

namespace orvel {

enum class FocusChainTargetKind { task, routine, category, contentIdea, creatorTask };

struct FocusChainEntryFields {
    FocusChainTargetKind kind = FocusChainTargetKind::task;
    qint64 targetId = 0;
    QString title{};
    QString contextLabel{}; // the category path, or "İçerik üretimi" for creator work
    Instant startedAt{};
    Instant endedAt{};
    qint64 durationSeconds = 0;
    std::optional<qint64> parentIdeaId{}; // the content idea of a content item

    bool operator==(const FocusChainEntryFields &other) const = default;
};

// The kind's name, ":" and the target id: entries with equal keys share a target.
QString focusChainTargetKey(const FocusChainEntryFields &fields);

// What a tracked session and a merged run of sessions both carry.
class FocusChainSpan {
public:
    explicit FocusChainSpan(FocusChainEntryFields fields) : _f(std::move(fields)) {}

    FocusChainTargetKind kind() const { return _f.kind; }
    qint64 targetId() const { return _f.targetId; }
    const QString &title() const { return _f.title; }
    const QString &contextLabel() const { return _f.contextLabel; }
    const Instant &startedAt() const { return _f.startedAt; }
    const Instant &endedAt() const { return _f.endedAt; }
    qint64 durationSeconds() const { return _f.durationSeconds; }
    const std::optional<qint64> &parentIdeaId() const { return _f.parentIdeaId; }
    QString targetKey() const { return focusChainTargetKey(_f); }

    const FocusChainEntryFields &fields() const { return _f; }
    bool operator==(const FocusChainSpan &other) const = default;

private:
    FocusChainEntryFields _f;
};

// One tracked session of today as the chain builder reads it.
class FocusChainEntry : public FocusChainSpan {
public:
    using FocusChainSpan::FocusChainSpan;
    bool operator==(const FocusChainEntry &other) const = default;
};

} // namespace orvel
