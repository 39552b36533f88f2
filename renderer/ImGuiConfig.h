#pragma once
// Dear ImGui's build configuration, included by the library and by every file that includes its header
// (IMGUI_USER_CONFIG). An assertion inside the overlay's library must never abort the game: a definition on the
// compiler's command line cannot carry a macro with arguments, so it lives here.
#define IM_ASSERT(_EXPR) ((void)0)

// The library reports every control it lays out to OverlayItemProbe.cpp, which the host tests read to find the
// controls by their labels; the reports are made only while the probe is switched on.
#define IMGUI_ENABLE_TEST_ENGINE
