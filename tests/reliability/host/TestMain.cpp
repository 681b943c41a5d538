// The host-behaviour tests' entry point.
#include "../../JuceTestEnvironment.h"

#include <cstdlib>

int main (int argc, char** argv)
{
    // The built bundle, unless the caller names another.
    setenv ("TONIVAR_BUNDLE", TONIVAR_BUILT_BUNDLE, 0);

    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceTestEnvironment);
    return RUN_ALL_TESTS();
}
