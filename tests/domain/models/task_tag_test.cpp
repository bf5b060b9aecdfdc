/*
 * Checks how a TaskTag derives its names from raw text and which constructor arguments it refuses.
 * Valid tags and nearly all the bad ones go through the tag helper, which fills in a fixed
 * creation time and harmless defaults, so a case states only what it tests. Accepted values are
 * read back through the getters; refused ones must raise an ArgumentError that names the argument.
 */
#include "domain/models/task_tag.h"

#include "core/errors/errors.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

// Update times are given relative to this one; a single microsecond earlier is already refused.
const Instant kTagCreated = Instant::utc(2024, 3, 1, 12);

TaskTag tag(const QString &syncId, const QString &name, double sortOrder = 0, Instant updatedAt = kTagCreated)
{
    return TaskTag(syncId, name, sortOrder, kTagCreated, updatedAt);
}

} // namespace

TEST(TaskTag, DerivesDisplayAndNormalisedNames)
{
    struct Case { const char16_t *name; const char16_t *display; const char16_t *normalized; };
    const Case cases[] = {
        {u"  \tOkul\n", u"Okul", u"okul"},
        {u"Ev  \u00A0 İşleri", u"Ev İşleri", u"ev i\u0307şleri"}, // no Turkish special casing
        {u"IRMAK\u2003\u3000Kıyısı", u"IRMAK Kıyısı", u"irmak kıyısı"},
        {u"\uFEFFa\r\nb\u2028c", u"a b c", u"a b c"},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf16(c.name);
        SCOPED_TRACE(name.toStdString());
        // The sync id is trimmed as well, but not otherwise changed.
        const TaskTag built = tag(u"  dev:1 "_s, name);
        EXPECT_EQ(built.syncId(), u"dev:1"_s);
        EXPECT_EQ(built.displayName(), QString::fromUtf16(c.display));
        EXPECT_EQ(built.normalizedName(), QString::fromUtf16(c.normalized));
    }
}

TEST(TaskTag, RefusesInvalidValuesNamingTheArgument)
{
    const QString longest(256, u'a');
    // 256 characters is the longest id accepted; the table below starts at 257.
    EXPECT_EQ(tag(longest, u"x"_s).syncId(), longest);
    EXPECT_EQ(tag(u"s"_s, u"x"_s, -4.5).sortOrder(), -4.5);
    EXPECT_EQ(tag(u"s"_s, u"x"_s, 0, kTagCreated).updatedAt(), kTagCreated);

    struct Case {
        const char *what;
        // Deferred, so that the constructor throws inside the loop's try block and not while the
        // table is being built.
        std::function<TaskTag()> build;
        const char16_t *name;
        const char16_t *message;
        // Left empty, it asks only that the error carries some value, without pinning its text.
        std::optional<QString> invalidValue;
    };
    const QString tooLong = QString(257, u'b');
    // Length is measured after trimming, yet the error carries the id as it was passed, outer
    // spaces included.
    const Case cases[] = {
        {"blank sync id", [] { return tag(u" \t "_s, u"x"_s); }, u"syncId", u"must not be blank", u" \t "_s},
        {"long sync id", [&] { return tag(tooLong, u"x"_s); }, u"syncId", u"must be at most 256 characters", tooLong},
        {"long once trimmed", [&] { return tag(u" "_s + tooLong + u" "_s, u"x"_s); }, u"syncId",
         u"must be at most 256 characters", u" "_s + tooLong + u" "_s},
        {"blank name", [] { return tag(u"s"_s, u"\n\u00A0"_s); }, u"displayName", u"must not be blank", u"\n\u00A0"_s},
        {"infinite sort order", [] { return tag(u"s"_s, u"x"_s, std::numeric_limits<double>::infinity()); },
         u"sortOrder", u"must be finite", std::nullopt},
        {"NaN sort order", [] { return tag(u"s"_s, u"x"_s, std::numeric_limits<double>::quiet_NaN()); },
         u"sortOrder", u"must be finite", std::nullopt},
        {"update before creation", [] { return tag(u"s"_s, u"x"_s, 0, kTagCreated.addMicroseconds(-1)); },
         u"updatedAt", u"must not precede createdAt", std::nullopt},
        // The sync id is checked first.
        {"everything wrong", [] { return TaskTag(u""_s, u""_s, NAN, kTagCreated, kTagCreated.addSeconds(-1)); }, u"syncId",
         u"must not be blank", QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.build();
            ADD_FAILURE() << "no error";
        } catch (const ArgumentError &error) {
            EXPECT_EQ(error.name(), QString::fromUtf16(c.name));
            EXPECT_EQ(error.message(), QString::fromUtf16(c.message));
            if (c.invalidValue)
                EXPECT_EQ(error.invalidValue(), c.invalidValue);
            else
                EXPECT_TRUE(error.invalidValue().has_value());
        }
    }
}
