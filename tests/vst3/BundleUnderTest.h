// The built bundle these tests load, unless TONIVAR_BUNDLE names another.
#pragma once

#include "HostedPlugin.h"

#include <cstdlib>
#include <string>

inline std::string bundleUnderTest()
{
    const char* chosen = std::getenv ("TONIVAR_BUNDLE");
    return chosen != nullptr ? chosen : TONIVAR_BUILT_BUNDLE;
}

// The module, loaded once for every test of the program.
inline const vst3check::PluginModule& loadedModule()
{
    static const vst3check::PluginModule module (bundleUnderTest());
    return module;
}
