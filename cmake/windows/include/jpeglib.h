// JUCE includes libjpeg inside a namespace and looks for `boolean` there; libjpeg leaves that type to Windows' headers.
#pragma once

typedef unsigned char boolean;

#include_next <jpeglib.h>
