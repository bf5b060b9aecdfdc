#pragma once

#include <QString>

namespace orvel {

enum class SubscriptionBillingCycle { monthly, yearly };

class SubscriptionBillingCycleCodec {
public:
    // Exactly "yearly" is yearly; any other text is monthly.
    static SubscriptionBillingCycle fromValue(const QString &code);
    static QString toValue(SubscriptionBillingCycle cycle);
};

} // namespace orvel
