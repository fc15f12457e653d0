// The VST3 factory of the built bundle, read through IPluginFactory2 as a host's scanner reads it.

#include "support/BuiltArtefacts.h"

#include <PluginFactoryInfo.h>

#include <gtest/gtest.h>

namespace
{
// Reads the built bundle's factory once and compares it with a short table in which order matters.
// The table holds only what differs between the classes; name, vendor, version, SDK version and
// cardinality must be the same for each and are checked as constants.
struct ExpectedClass
{
    const char* category;
    const char* subCategories;
};

TEST (PluginFactory, ListsTheThreeClassesInOrderWithTheProductIdentity)
{
    juce::String error;
    const auto factory = quorl::hosting::readPluginFactory (quorl::test::builtBundle(), error);
    ASSERT_TRUE (factory.has_value()) << error;

    EXPECT_EQ (factory->vendor, "Quorl Audio");
    EXPECT_EQ (factory->url, "");
    EXPECT_EQ (factory->email, "");

    const ExpectedClass expected[] {
        { "Audio Module Class", "Fx" },
        { "Component Controller Class", "Fx" },
        { "Plugin Compatibility Class", "" },
    };
    // Stops the test on a wrong count, because the loop below indexes the factory's list by the
    // table's length.
    ASSERT_EQ (factory->classes.size(), std::size (expected));

    for (size_t i = 0; i < std::size (expected); ++i)
    {
        const auto& actual = factory->classes[i];
        SCOPED_TRACE ("class " + std::to_string (i) + ": " + actual.category.toStdString());
        EXPECT_EQ (actual.category, expected[i].category);
        EXPECT_EQ (actual.subCategories, expected[i].subCategories);
        EXPECT_EQ (actual.name, "Quorl Ombrel");
        EXPECT_EQ (actual.vendor, "Quorl Audio");
        EXPECT_EQ (actual.version, "0.1.0");
        EXPECT_EQ (actual.sdkVersion, "VST 3.7.12");
        EXPECT_EQ (actual.cardinality, 0x7FFFFFFF) << "many instances";
    }
}
} // namespace
