#pragma once

#include "core/utils/enum_table.h"

namespace orvel {

// How a timer record came about.
enum class TimerRecordSource { timer, manual, edited, restored };

// Stored by the code; the labels are the history's.
template <>
struct EnumTable<TimerRecordSource> {
    static constexpr EnumEntry<TimerRecordSource> entries[] = {
        {TimerRecordSource::timer, u"timer", u"Kronometre"},
        {TimerRecordSource::manual, u"manual", u"Manuel"},
        {TimerRecordSource::edited, u"edited", u"Düzenlendi"},
        {TimerRecordSource::restored, u"restored", u"Geri yüklendi"},
    };
};

} // namespace orvel
