/*
 * Groups work-time rows under a titled heading with a total, as a value without setters. The rows
 * are held by value, and equality compares them in order, so the same rows in another order make a
 * different section.
 */
#pragma once

#include "domain/models/focus/work_time_row.h"

#include <QString>
#include <vector>

namespace orvel {

enum class WorkTimeSectionKind { categories, platforms };

// "categories" / "Kategoriler" or "platforms" / "Platformlar" with its rows in display order.
class WorkTimeSection {
public:
    WorkTimeSection(QString id, QString title, WorkTimeSectionKind kind, std::vector<WorkTimeRow> rows,
                    qint64 totalSeconds)
        : _id(std::move(id)), _title(std::move(title)), _kind(kind), _rows(std::move(rows)), _totalSeconds(totalSeconds)
    {
    }

    const QString &id() const { return _id; }
    const QString &title() const { return _title; }
    WorkTimeSectionKind kind() const { return _kind; }
    const std::vector<WorkTimeRow> &rows() const { return _rows; }
    qint64 totalSeconds() const { return _totalSeconds; }

    bool operator==(const WorkTimeSection &other) const = default;

private:
    QString _id;
    QString _title;
    WorkTimeSectionKind _kind;
    std::vector<WorkTimeRow> _rows;
    // Passed in beside the rows and not summed from them here, so the caller keeps the two
    // consistent.
    qint64 _totalSeconds;
};

} // namespace orvel
