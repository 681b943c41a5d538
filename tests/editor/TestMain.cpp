// The window tests' entry point. Windows put on a bare X server (no window manager) raise X errors
// that JUCE only forgives in applications, so a forgiving handler is installed first.
#include "../JuceTestEnvironment.h"

#include <dlfcn.h>

int main (int argc, char** argv)
{
    using Handler = int (*) (void*, void*);
    if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
        if (auto* set = reinterpret_cast<Handler (*) (Handler)> (dlsym (x11, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });

    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceTestEnvironment);
    return RUN_ALL_TESTS();
}
