// The bridge's hosting tests' entry point.
#include "../JuceTestEnvironment.h"

#include <cstdlib>

int main (int argc, char** argv)
{
    // Where the built bundles and the sources are, unless the caller says.
    setenv ("TONIVAR_BUNDLE", TONIVAR_BUILT_BUNDLE, 0);
    setenv ("TONIVAR_MPE_BUNDLE", TONIVAR_BUILT_MPE_BUNDLE, 0);
    setenv ("TONIVAR_SOURCE_DIR", TONIVAR_SOURCE_TREE, 0);

    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceTestEnvironment);
    return RUN_ALL_TESTS();
}
