#pragma once

namespace orvel {

// What a calendar entry stands for.
enum class CalendarEventType { task, budgetIncome, budgetExpense, subscription, contentIdea, deviceReceived, deviceReturn };

} // namespace orvel
