#pragma once

namespace orvel {

class ProviderRef;

// The retry of the focus page: every provider the page and its panels read is invalidated, in
// the order they depend on each other; the creator's only while the creator workspace is on.
// Does not wait for them to load again.
void retryFocusProviders(const ProviderRef &ref, bool creatorEnabled);

} // namespace orvel
