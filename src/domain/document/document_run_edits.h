#pragma once

#include <QList>
#include <algorithm>
#include <optional>
#include <set>

// Range edits shared by the mark runs of a text format and the inline style runs of a
// text style. A run is a plain record with public `start` and `end` and one value; the
// results are handed to the owner's constructor, which merges touching equal segments.
namespace orvel::document_runs {

// The runs after [start, end) was replaced by `length` code units, with `inserted`
// (already spanning [start, start + length)) placed between head and tail segments.
template <class Run>
QList<Run> replaced(const QList<Run> &runs, int start, int end, int length, const std::optional<Run> &inserted)
{
    QList<Run> result;
    for (const Run &run : runs) {
        if (run.start < start) {
            Run head = run;
            head.end = std::min(run.end, start);
            result.push_back(head);
        }
    }
    if (inserted)
        result.push_back(*inserted);
    const int shift = length - (end - start);
    for (const Run &run : runs) {
        if (run.end > end) {
            Run tail = run;
            tail.start = std::max(run.start, end) + shift;
            tail.end = run.end + shift;
            result.push_back(tail);
        }
    }
    return result;
}

// The runs overlapping [start, end), clipped to it and moved to start at 0.
template <class Run>
QList<Run> sliced(const QList<Run> &runs, int start, int end)
{
    QList<Run> result;
    if (start >= end)
        return result;
    for (const Run &run : runs) {
        if (run.start < end && start < run.end) {
            Run segment = run;
            segment.start = std::max(run.start, start) - start;
            segment.end = std::min(run.end, end) - start;
            result.push_back(segment);
        }
    }
    return result;
}

// Cuts the text at start, end and every run end, transforms the value of each segment
// inside [start, end) (uncovered segments start from the empty value) and keeps the
// segments whose value is not empty. `valueAt(p)` reads the value at an offset,
// `make(p, q, value)` builds a run.
template <class Run, class ValueAt, class Transform, class IsEmpty, class Make>
QList<Run> transformed(const QList<Run> &runs, int start, int end, ValueAt valueAt, Transform transform,
                       IsEmpty isEmpty, Make make)
{
    std::set<int> cuts{start, end};
    for (const Run &run : runs) {
        cuts.insert(run.start);
        cuts.insert(run.end);
    }
    QList<Run> result;
    for (auto it = cuts.begin(); std::next(it) != cuts.end(); ++it) {
        const int p = *it;
        const int q = *std::next(it);
        auto value = valueAt(p);
        if (p >= start && q <= end)
            value = transform(value);
        if (!isEmpty(value))
            result.push_back(make(p, q, value));
    }
    return result;
}

} // namespace orvel::document_runs

namespace orvel::document_runs {

// Runs in the given order, checked and with touching equal neighbours merged.
// `valueIsValid(run)` tests the run's value; any refusal throws `error`.
template <class Run, class ValueIsValid, class SameValue, class Error>
QList<Run> normalised(const QList<Run> &runs, ValueIsValid valueIsValid, SameValue sameValue, const Error &error)
{
    QList<Run> result;
    result.reserve(runs.size());
    for (const Run &run : runs) {
        if (!valueIsValid(run) || run.start < 0 || run.end <= run.start
            || (!result.isEmpty() && run.start < result.constLast().end))
            throw error;
        if (!result.isEmpty() && result.constLast().end == run.start && sameValue(result.constLast(), run))
            result.last().end = run.end;
        else
            result.push_back(run);
    }
    return result;
}

} // namespace orvel::document_runs
