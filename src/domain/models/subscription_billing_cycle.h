/*
 * Defines the billing cycles and their text codes; the codec repeats those codes, so both must
 * change together.
 */
#pragma once

#include "core/utils/enum_table.h"

namespace orvel {

enum class SubscriptionBillingCycle { monthly, yearly };

template <>
struct EnumTable<SubscriptionBillingCycle> {
    static constexpr EnumEntry<SubscriptionBillingCycle> entries[] = {
        {SubscriptionBillingCycle::monthly, u"monthly"},
        {SubscriptionBillingCycle::yearly, u"yearly"},
    };
};

} // namespace orvel
