#pragma once

namespace orvel {

class SqlConnection;

// For a transaction that writes many time records at once: while it lives, the per-record
// daily triggers stand aside, by a row that only this transaction sees, and triggers of the
// connection's own temporary schema note which records were inserted, deleted or had their span
// changed; `finish` gives those records their daily shares in one statement per source table, by
// the triggers' own rule, and takes the row away. The rollup ends as the triggers would have left
// it. Without `finish` the caller's transaction must roll back, which takes the row with it. The
// main schema never changes, so no other connection has to read it again after the commit. The
// shares are written for at most `sliceRecords` records a statement, which bounds what each
// statement holds.
class FocusDailyRollupBatch {
public:
    explicit FocusDailyRollupBatch(SqlConnection &transaction, int sliceRecords = 4096);
    FocusDailyRollupBatch(const FocusDailyRollupBatch &) = delete;
    FocusDailyRollupBatch &operator=(const FocusDailyRollupBatch &) = delete;

    void finish();

private:
    SqlConnection &_transaction;
    int _sliceRecords;
};

} // namespace orvel
