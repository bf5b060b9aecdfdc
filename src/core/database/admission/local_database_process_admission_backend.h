#pragma once

namespace orvel {

// A process-level lease of the admission backend.
class DatabaseProcessLease {
public:
    void release() {}
};

// A maintenance lease of the admission backend; finish() yields a count.
class DatabaseMaintenanceLease {
public:
    int finish() { return 0; }
};

// The process admission backend of this program. Processes coordinate through the
// lease file's locks alone, so its leases are placeholders that block nothing; the
// seam stays so a platform that needs a real backend has one place to put it.
class LocalDatabaseProcessAdmissionBackend {
public:
    DatabaseProcessLease acquireShared() const { return {}; }
    DatabaseMaintenanceLease beginMaintenance() const { return {}; }
};

} // namespace orvel
