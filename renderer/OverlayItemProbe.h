#pragma once
// Where the overlay's controls lie on the screen, for tests that drive the settings window as a player would
// and must find a control by its label wherever the layout puts it. Off unless the environment variable
// KELVANE_OVERLAY_ITEMS names a file when the overlay is set up; then every overlay frame rewrites that file with
// one line per name of each control of the frame (its identifier or text, and for a row's control the row's
// label): "label<TAB>x0 y0 x1 y1<TAB>x0 y0 x1 y1", its whole rectangle and the part
// of it that is not clipped away (client-area pixels; all zero when it is scrolled out of sight).

namespace kelvane::d3d8 {

// Reads the environment once per context; switches the library's item reports on when it names a file.
void StartOverlayItemProbe();
// The next control laid out is the one of this settings row: it is listed under the row's label too.
void NameNextOverlayItem(const char* row);
// Writes the controls of the frame just built (nothing when the probe is off) and starts a new list.
void FinishOverlayItemFrame();

}  // namespace kelvane::d3d8
