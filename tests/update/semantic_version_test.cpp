/*
 * Checks the order, the text form and the parsing errors of versions, then the update decision
 * that rests on that order. Parsing gives a value or throws a FormatError whose Turkish message
 * names the rejected text. The decision compares the installed version with the latest and the
 * minimum supported one of a manifest, so a change in precedence also changes who is offered an
 * update.
 */
#include "update/semantic_version.h"
#include "update/update_manifest.h"

#include "core/errors/errors.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel::semantic_version_test {

TEST(SemanticVersion, PrecedenceFollowsSemVerAndIgnoresBuildMetadata)
{
    // Each is lower than the next.
    const char *ascending[] = {"0.4.0+26",        "0.4.1",          "1.0.0-alpha",  "1.0.0-alpha.1",
                               "1.0.0-alpha.beta", "1.0.0-beta",    "1.0.0-beta.2", "1.0.0-beta.11",
                               "1.0.0-rc.1",       "1.0.0",          "1.0.1",        "1.1.0",
                               "2.0.0-Z",          "2.0.0-a",        "10.0.0"};
    // Stops one short of the end because each pass also reads entry i + 1. The pair 2.0.0-Z and
    // 2.0.0-a fixes ASCII order, where capitals come first, and 10.0.0 at the end fails if numbers
    // are compared as text.
    for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
        SCOPED_TRACE(std::string(ascending[i]) + " < " + ascending[i + 1]);
        const auto lower = SemanticVersion::parse(QString::fromLatin1(ascending[i]));
        const auto higher = SemanticVersion::parse(QString::fromLatin1(ascending[i + 1]));
        EXPECT_LT(lower.compareTo(higher), 0);
        EXPECT_GT(higher.compareTo(lower), 0);
        EXPECT_TRUE(lower < higher && higher > lower);
    }
    // Equal versions may still print differently, since toString keeps the build part that the
    // comparison skips.
    EXPECT_EQ(SemanticVersion::parse(u"1.2.3+a"_s), SemanticVersion::parse(u"1.2.3+b.7"_s));
    EXPECT_EQ(SemanticVersion::parse(u"1.0.0-2"_s).compareTo(SemanticVersion::parse(u"1.0.0-10"_s)), -1)
        << "numeric identifiers compare by value";
    EXPECT_EQ(SemanticVersion::parse(u" 1.2.3-rc.1+build.5 "_s).toString(), u"1.2.3-rc.1+build.5"_s);
    EXPECT_EQ(SemanticVersion::parse(u"0.4.0+26"_s).toString(), u"0.4.0+26"_s);
    EXPECT_EQ(SemanticVersion::parse(u"1.0.0+001"_s).build(), QStringList{u"001"_s}) << "build metadata may lead with 0";
}

TEST(SemanticVersion, RejectsWhatTheGrammarDoesNot)
{
    // 01.0.0-01 breaks two rules and expects the pre-release message, which fixes the order of the
    // checks. The twenty-digit major number is too large for 64 bits and gets the general message.
    const struct {
        const char *text;
        const char *message;
    } cases[] = {
        {"1.2", "Geçersiz semantic version: 1.2"},
        {"v1.2.3", "Geçersiz semantic version: v1.2.3"},
        {"1.2.3-", "Geçersiz semantic version: 1.2.3-"},
        {"1.2.3-a..b", "Geçersiz semantic version: 1.2.3-a..b"},
        {"01.0.0", "Baştaki sıfır geçersiz: 01.0.0"},
        {"1.0.0-01", "Geçersiz pre-release parçası: 1.0.0-01"},
        {"01.0.0-01", "Geçersiz pre-release parçası: 01.0.0-01"},
        {"99999999999999999999.0.0", "Geçersiz semantic version: 99999999999999999999.0.0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        try {
            SemanticVersion::parse(QString::fromUtf8(c.text));
            // Reached only when parse returned without throwing.
            ADD_FAILURE() << "parsed";
        } catch (const FormatError &error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
        }
    }
}

TEST(UpdateDecision, AnUpdateIsMandatoryWhenTheManifestSaysSoOrTheInstalledOneIsTooOld)
{
    const auto manifest = [](const char *latest, const char *minimum, bool mandatory) {
        UpdateManifest m;
        m.latestVersion = SemanticVersion::parse(QString::fromLatin1(latest));
        m.minimumSupportedVersion = SemanticVersion::parse(QString::fromLatin1(minimum));
        m.mandatory = mandatory;
        return m;
    };
    const SemanticVersion installed = SemanticVersion::parse(u"0.4.0+26"_s);
    // With 0.4.0+26 installed, a minimum of 0.4.1 forces the update although the flag is false. A
    // latest of 0.4.0+99 differs only in build, so nothing is available and the set flag does not
    // make it mandatory.
    const struct {
        UpdateManifest manifest;
        bool available, mandatory;
    } cases[] = {
        {manifest("0.4.1", "0.1.0", false), true, false},
        {manifest("0.4.1", "0.1.0", true), true, true},
        {manifest("0.4.1", "0.4.1", false), true, true},
        {manifest("0.4.0+99", "0.4.0", true), false, false},
        {manifest("0.4.0-rc.1", "0.1.0", false), false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.manifest.latestVersion.toString().toStdString());
        const UpdateDecision decision = decideUpdate(installed, c.manifest);
        EXPECT_EQ(decision.updateAvailable, c.available);
        EXPECT_EQ(decision.mandatory, c.mandatory);
    }
}

} // namespace orvel::semantic_version_test
