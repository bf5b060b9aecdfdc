/*
 * Describes one bar of tracked time as a value that is filled once and then only read. The fields
 * struct is open for a builder to set step by step; the class takes it over and exposes it through
 * const accessors, with fields() giving the whole set for building a changed copy.
 */
#pragma once

#include <QString>
#include <optional>

namespace orvel {

enum class WorkTimeRowKind { category, uncategorized, platform, creatorUnassigned };

struct WorkTimeRowFields {
    // "category:<id>", "category:none", "platform:<id>" or "creator:unassigned".
    QString key{};
    QString label{};
    qint64 seconds = 0;
    // The constructor does not check this range; whoever fills the fields must keep it.
    qint64 priority = 3; // 1..5
    WorkTimeRowKind kind = WorkTimeRowKind::category;
    qint64 sessionCount = 0;
    qint64 depth = 0;
    std::optional<QString> name{};
    std::optional<QString> parentKey{};

    // Compares every field, so two rows with the same key but different seconds are unequal.
    bool operator==(const WorkTimeRowFields &other) const = default;
};

// One bar of the work-time view.
class WorkTimeRow {
public:
    explicit WorkTimeRow(WorkTimeRowFields fields) : _f(std::move(fields)) {}

    const QString &key() const { return _f.key; }
    const QString &label() const { return _f.label; }
    qint64 seconds() const { return _f.seconds; }
    qint64 priority() const { return _f.priority; }
    WorkTimeRowKind kind() const { return _f.kind; }
    qint64 sessionCount() const { return _f.sessionCount; }
    qint64 depth() const { return _f.depth; }
    const std::optional<QString> &name() const { return _f.name; }
    const std::optional<QString> &parentKey() const { return _f.parentKey; }

    const WorkTimeRowFields &fields() const { return _f; }
    bool operator==(const WorkTimeRow &other) const = default;

private:
    WorkTimeRowFields _f;
};

} // namespace orvel
