#pragma once

namespace orvel {

class SqlConnection;

// For a transaction that writes many time records at once: while it lives, the per-record
// daily triggers are replaced by ones that only note which records were inserted, deleted or
// had their span changed, and `finish` gives those records their daily shares in one statement
// per source table, by the triggers' own rule, then puts the triggers back. The rollup ends as
// the triggers would have left it. Without `finish` the caller's transaction must roll back,
// which brings the triggers back with everything else. The shares are written for at most
// `sliceRecords` records a statement, which bounds what each statement holds. Taking the
// triggers away and back changes the schema, so every other connection reads it again at its
// next statement after the commit (about 7 ms): worth it for thousands of records, not a few.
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
