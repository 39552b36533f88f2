#pragma once
// Shader commands of the stand-in game host (see ShaderCommands.cpp), kept apart from the host's own commands.
#include <windows.h>

#include <d3d8.h>

#include <string>
#include <vector>

using HostOutFn = void (*)(const char* format, ...);

// Runs the command when it is one of the shader commands; false when it is not.
bool RunShaderCommand(const std::vector<std::string>& args, IDirect3DDevice8* device, HostOutFn out);
