#pragma once
// Sliders whose value text stays readable wherever the grab stands. The grab and the text share the ink colour,
// so the part of the text that the grab covers is drawn again in paper, clipped to the grab.

namespace kelvane::d3d8 {

// As ImGui::SliderInt and ImGui::SliderFloat with no flags; same results, same identifiers.
bool ReadableSliderInt(const char* id, int* value, int min, int max, const char* format);
bool ReadableSliderFloat(const char* id, float* value, float min, float max, const char* format);

}  // namespace kelvane::d3d8
