#pragma once
// Scenes the stand-in game draws the way the game's engine does: geometry from vertex and index buffers,
// managed textures written between frames, lighting, fog, render-to-texture and state blocks.
#include <d3d8.h>

#include <string>
#include <vector>

// Runs a scene command on the device; false when the command is not one of the scene commands.
//   scene COLOR        draws one frame of four quadrants (not presented):
//                      top-left: lit geometry from buffers with a white managed texture, green light
//                      top-right: the same geometry fogged to blue
//                      bottom-left: a texture rendered to (yellow with a red left half) drawn with point sampling
//                      bottom-right: a managed texture written with COLOR before this frame, drawn through
//                      a state block that binds it
//   readback X Y...    the back buffer's colours at the points, read with GetFrontBuffer
//   scenerelease       releases what the scenes made
//   badcopy            CopyRects between image surfaces of different formats
// Results are written with the given line writer.
bool RunSceneCommand(IDirect3DDevice8* device, const std::vector<std::string>& args, void (*out)(const char* line));
