#pragma once
// Saves the renderer's settings after an overlay or strip change. The core writes the same file on its own
// (Alt+Enter's display mode, the saved window placement), and the renderer's instance sees those writes only
// when it reloads (at the next frame after the core tells it, never for the placement); so a save writes only the
// keys that changed in the renderer since it last loaded or saved the file.

namespace kelvane::d3d8 {

// Records the file's contents as the renderer knows them, before the first in-place edit (later calls keep the
// record, unless the renderer has reloaded its settings since).
void BeginSettingsEdit();
// Writes the keys that differ from the record, and makes the saved state the new record.
void SaveRendererSettings();

}  // namespace kelvane::d3d8
