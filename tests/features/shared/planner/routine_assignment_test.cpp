/*
 * Checks the text values that stand for a routine's assignment, both ways, and the list of choices
 * built from categories and platforms. Values that do not name a category or platform with a
 * number read back as no assignment.
 */
#include "domain/models/category.h"
#include "domain/models/creator/creator_platform.h"
#include "features/shared/planner/routine_assignment.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace routine_assignment_test {

TEST(RoutineAssignment, ValuesRoundTripAndOddTextsMeanNeither)
{
    // A category wins over platforms, and without one the first platform in the list is used: {7,
    // 4} gives 7.
    EXPECT_EQ(routineAssignmentValue(12, {7}), u"category:12"_s);
    EXPECT_EQ(routineAssignmentValue(std::nullopt, {7, 4}), u"platform:7"_s);
    EXPECT_EQ(routineAssignmentValue(std::nullopt, {}), u"none"_s);

    const struct {
        std::optional<QString> value;
        RoutineAssignment assignment;
    } cases[] = {
        {u"category:12"_s, {.categoryId = 12}}, {u"platform:3"_s, {.platformId = 3}},
        {u"category:x"_s, {}},                  {u"header:categories"_s, {}},
        {u"none"_s, {}},                        {std::nullopt, {}},
        {u"platform:"_s, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(routineAssignmentFromValue(c.value), c.assignment) << c.value.value_or(u"(none)"_s).toStdString();
}

TEST(RoutineAssignment, ItemsListCategoriesAndPlatformsWithAnIdUnderTheirHeaders)
{
    const std::vector<Category> categories = {Category(CategoryFields{.id = 2, .name = u"İş"_s})};
    // The platform without an id is left out, as there would be nothing to put after the prefix.
    const std::vector<CreatorPlatform> platforms = {CreatorPlatform(CreatorPlatformFields{.name = u"Kimliksiz"_s}),
                                                    CreatorPlatform(CreatorPlatformFields{.id = 5, .name = u"Podcast"_s})};
    const std::vector<RoutineAssignmentItem> expected = {
        {u"none"_s, u"Atanmamış"_s},
        {u"header:categories"_s, u"Kategoriler"_s, true},
        {u"category:2"_s, u"İş"_s},
        {u"header:platforms"_s, u"Platformlar"_s, true},
        {u"platform:5"_s, u"Podcast"_s, false, true},
    };
    EXPECT_EQ(routineAssignmentItems(categories, platforms), expected);
    // Only the unassigned choice remains; an empty list brings no header with it.
    EXPECT_EQ(routineAssignmentItems({}, {}).size(), 1u);
    EXPECT_EQ(routineAssignmentItems({}, {CreatorPlatform(CreatorPlatformFields{.name = u"x"_s})}).size(), 2u)
        << "the header stays without a platform that has an id";
}

} // namespace routine_assignment_test
} // namespace orvel
