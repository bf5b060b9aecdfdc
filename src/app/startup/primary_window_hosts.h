#pragma once

class QWidget;

namespace orvel {

class ProviderContainer;

// The hosts only the primary window carries, around its home view: the first-run tour (with
// the release highlights inside it) outside the usage-statistics consent host, and innermost
// the automatic sync when sync is switched on for the run. The consent
// host is left out while the network is switched off for the run, so nothing asks for a
// consent that could not be used. Other windows get their home view as it is.
QWidget *withPrimaryWindowHosts(const ProviderContainer &container, int windowId, QWidget *home);

} // namespace orvel
