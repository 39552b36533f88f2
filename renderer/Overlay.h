#pragma once
// The settings overlay drawn over presented frames. One process-wide instance, reached through GetOverlay; the
// presenter sets it up with its swap chain, draws it each frame and shuts it down when it goes. Its window
// procedure sits in front of the game window's: F10 toggles the overlay, Esc closes it, and while it is open the
// game receives no plain keyboard or mouse input.

#include <windows.h>
#include <d3d11.h>

#include <cstdint>

#include "shared/SharedState.h"

struct ImDrawList;
struct ImFont;
struct ImVec2;

namespace kelvane::d3d8 {

class Overlay {
public:
    // Sets the overlay up on the game window and the presenter's device; does nothing when already set up.
    bool Initialize(HWND gameWindow, ID3D11Device* device, ID3D11DeviceContext* context);
    // Draws the overlay into the bound back buffer (width x height: the swap chain's size).
    void Render(uint32_t width, uint32_t height);
    // Undoes Initialize while the presenter's device still exists.
    void Shutdown();
    // Lets go of every reference to the swap chain's buffers (views, the buffers themselves): the presenter
    // calls it before it resizes them, which DXGI refuses while any reference is left. The next Render gets
    // them anew.
    void ReleaseSwapChainReferences();

    // The settings window of one frame, inside the overlay's Dear ImGui frame (SettingsWindow.cpp).
    void Draw();
    // A committed settings change: the core reloads the file; a restart request shows the restart notice.
    void OnSettingsChanged(bool restart);
    // The frame after the keys and buttons were let go: built, never drawn.
    void ReleaseFrame(uint32_t width, uint32_t height);

    // Opens or closes the overlay and tells the core, which withholds the game's input while it is open. Closing
    // lets go of every key and button the overlay's library holds.
    void SetOpen(bool value);
    // Lets go of every key and button the overlay's library holds: the messages that would release them go to
    // the game once the overlay is closed, so the library would keep a slider grabbed. (A focus loss while it is
    // open reaches the library, which lets go by itself.)
    void ReleaseInput();
    // A key-down the overlay took: the characters the game's message loop already made of it are not the game's.
    void SwallowCharactersOf(LPARAM keyDown);
    // Whether a character message belongs to the key-down the overlay took last (and is dropped).
    bool TakesCharacter(UINT message, LPARAM lParam);

    HWND gameWindow = nullptr;
    WNDPROC previousWndProc = nullptr;
    bool initialised = false;
    bool open = false;
    bool restartNeeded = false;
    // Set when the library's keys and buttons were let go: the next frame shows the page the released state
    // once (unseen), so that a slider held until then ends its edit there as on a button release.
    bool releasePending = false;
    // The scan code (with the extended-key bit) of the key-down the overlay took last, or -1.
    int swallowedScanCode = -1;
};

Overlay& GetOverlay();

// The window procedure put in front of the game window's while the overlay is initialised.
LRESULT CALLBACK OverlayWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The core's shared block, bound once per process at the first call (null for good when the core is absent).
SharedState* GetSharedState();

void ApplyOverlayStyle();
// Adds the system text font (first, so it is the atlas's default) and the two embedded faces. True when a
// system font was loaded.
bool LoadOverlayFonts(float size);
ImFont* GetTitleFont();
ImFont* GetCaptionFont();
// A staggered grid of dots clipped to the rectangle.
void DrawDotPattern(ImDrawList* drawList, const ImVec2& min, const ImVec2& max, uint32_t colour, float spacing,
                    float radius);
// An amber label box with an ink shadow and border at the layout cursor, in the title face.
void DrawTitleBox(const char* text, float size);

// The overlay's base font size for an output of this many lines.
float OverlayFontSize(uint32_t outputHeight);

// Overlay palette (Dear ImGui's 0xAABBGGRR packing).
constexpr uint32_t kOverlayInk = 0xFF14181C;
constexpr uint32_t kOverlayAmber = 0xFF40BAEA;
constexpr uint32_t kOverlayRed = 0xFF2E3AB2;
constexpr uint32_t kOverlayPaper = 0xFFECF6FA;
constexpr uint32_t kOverlayBeige = 0xFFD2E6EF;

}  // namespace kelvane::d3d8
