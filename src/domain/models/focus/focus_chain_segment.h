#pragma once

#include "domain/models/focus/focus_chain_entry.h"

namespace orvel {

// One merged run of a target inside a chain; the chain panel opens its target (a
// content item through its parent idea).
class FocusChainSegment {
public:
    explicit FocusChainSegment(FocusChainEntryFields fields) : _f(std::move(fields)) {}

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
    bool operator==(const FocusChainSegment &other) const = default;

private:
    FocusChainEntryFields _f;
};

} // namespace orvel
