// libjpeg-turbo's Windows configuration skips its `boolean` type once windows.h has been seen;
// JUCE's JPEG reader needs it, so it is declared here before the library's own header.
#pragma once
typedef unsigned char boolean;
#include_next <jpeglib.h>
