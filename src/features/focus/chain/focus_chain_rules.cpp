/*
 * Holds the rules for naming, labelling and selecting chains as plain functions without state. The
 * ids made here are what the selection compares from one list to the next.
 */
#include "features/focus/chain/focus_chain_rules.h"

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

std::optional<QString> latestId(const std::vector<FocusChain> &chains)
{
    return chains.empty() ? std::nullopt : std::optional(focusChainId(chains.back()));
}

} // namespace

// Built from the start and the first target only, so a running chain keeps its id while its end
// moves.
QString focusChainId(const FocusChain &chain)
{
    const QString target = chain.segments().empty() ? u"empty"_s : chain.segments().front().targetKey();
    return QString::number(chain.start().microsecondsSinceEpoch()) + u":"_s + target;
}

QString focusChainDuration(qint64 seconds)
{
    seconds = std::max<qint64>(0, seconds);
    if (seconds < 60)
        return u"%1 sn"_s.arg(seconds);
    if (seconds < 3600)
        return u"%1 dk"_s.arg(seconds / 60);
    if (seconds % 3600 == 0)
        return u"%1 sa"_s.arg(seconds / 3600);
    // Minutes are padded to two digits: 3900 seconds give "1 sa 05 dk".
    return u"%1 sa %2 dk"_s.arg(seconds / 3600).arg(seconds % 3600 / 60, 2, 10, QChar(u'0'));
}

QString focusChainClock(const Instant &instant)
{
    const Instant local = instant.toLocal();
    return u"%1:%2"_s.arg(local.hour(), 2, 10, QChar(u'0')).arg(local.minute(), 2, 10, QChar(u'0'));
}

QString focusChainConnectorLabel(qint64 gapMicroseconds)
{
    if (gapMicroseconds == 0)
        return u"hemen"_s;
    // The sign only picks the word: -90000000 becomes 90 seconds and reads "1 dk çakışma".
    const QString duration = focusChainDuration(std::llabs(gapMicroseconds) / 1000000);
    return duration + (gapMicroseconds < 0 ? u" çakışma"_s : u" ara"_s);
}

QString focusChainCountText(std::size_t chains) { return u"%1 blok"_s.arg(chains); }

FocusChainSelection nextFocusChainSelection(const std::vector<FocusChain> &previous,
                                            const std::vector<FocusChain> &current,
                                            const std::optional<QString> &selectedId)
{
    const std::optional<QString> oldLatest = latestId(previous);
    const std::optional<QString> newLatest = latestId(current);
    // Testing selectedId first matters: with no selection and no earlier chains both sides are
    // empty and would compare equal.
    const bool following = selectedId && selectedId == oldLatest;
    const bool changedAtEnd = previous.size() != current.size() || oldLatest != newLatest;
    const bool stillThere = selectedId && std::any_of(current.begin(), current.end(), [&](const FocusChain &chain) {
                                return focusChainId(chain) == *selectedId;
                            });
    FocusChainSelection next{selectedId, changedAtEnd && following};
    // A selection on an older chain is kept while that chain exists; otherwise the newest takes
    // over, or nothing if the list is empty.
    if (!selectedId || !stillThere || following)
        next.selectedId = newLatest;
    return next;
}

} // namespace orvel
