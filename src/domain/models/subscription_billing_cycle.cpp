/*
 * Converts a billing cycle to and from its text code; only an exact "yearly" reads as yearly, and
 * anything else, even "Yearly", as monthly.
 */
#include "domain/models/subscription_billing_cycle.h"

using namespace Qt::StringLiterals;

namespace orvel {

SubscriptionBillingCycle SubscriptionBillingCycleCodec::fromValue(const QString &code)
{
    return code == u"yearly"_s ? SubscriptionBillingCycle::yearly : SubscriptionBillingCycle::monthly;
}

QString SubscriptionBillingCycleCodec::toValue(SubscriptionBillingCycle cycle)
{
    return cycle == SubscriptionBillingCycle::yearly ? u"yearly"_s : u"monthly"_s;
}

} // namespace orvel
