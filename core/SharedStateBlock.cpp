// Temporary: the core's shared block until the start-up code that owns it lands.
#include "../shared/CoreExports.h"

namespace {
kelvane::SharedState g_sharedState = {0, 1.0f, 0, 0.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

extern "C" kelvane::SharedState* __cdecl VarnKelvane_Shared() { return &g_sharedState; }
