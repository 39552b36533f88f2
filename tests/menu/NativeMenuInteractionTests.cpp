// The native menu rows at work in the stand-in game's pages, driven by the core's own code.
#include <gtest/gtest.h>

#include "MenuProbeRun.h"
