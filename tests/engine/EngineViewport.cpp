// The stand-in engine's viewport-level services (Engine): the console command path through UViewport::Exec,
// the canvas that sizes itself to its viewport, the canvas utility, portal draws and the camera scene node.
#include "EngineViewport.h"

#include "StandInCore.h"
#include "ViewportModel.h"

#include <cstdio>
#include <cstring>

namespace standin {
namespace {
EngineViewportRecord g_record;

// Tests hand the engine objects smaller than the core expects (an engine build of another layout); the engine
// reads its own objects only as far as they go.
bool Readable(const void* address, size_t size) {
    MEMORY_BASIC_INFORMATION info{};
    if (address == nullptr || !VirtualQuery(address, &info, sizeof(info)) || info.State != MEM_COMMIT ||
        (info.Protect & (PAGE_NOACCESS | PAGE_GUARD)) != 0)
        return false;
    return static_cast<const uint8_t*>(address) + size <=
           static_cast<const uint8_t*>(info.BaseAddress) + info.RegionSize;
}
}  // namespace
}  // namespace standin

using namespace standin;

extern "C" {

// The engine's own command handling: it takes its resolution command and a few others, nothing else.
STANDIN_HOOKABLE int32_t STANDIN_THISCALL UViewport_Exec(void* viewport, const char* command, void* output) {
    StandIn_Journal("UViewport::Exec %s", command ? command : "(null)");
    if (command == nullptr) return 0;
    ++g_record.execCalls;
    std::snprintf(g_record.lastExec, sizeof(g_record.lastExec), "%s", command);
    if (_strnicmp(command, "SETRES", 6) == 0 || _stricmp(command, "FLUSH") == 0) return 1;
    return 0;
}

STANDIN_HOOKABLE void STANDIN_THISCALL UCanvas_Update(void* canvas) {
    if (!Readable(canvas, kCanvasSize)) return;
    void* viewport = FieldAt<void*>(canvas, kCanvasViewport);
    if (!Readable(viewport, kViewportHeight + sizeof(int32_t))) return;
    const int32_t width = FieldAt<int32_t>(viewport, kViewportWidth);
    const int32_t height = FieldAt<int32_t>(viewport, kViewportHeight);
    FieldAt<float>(canvas, kCanvasClipWidth) = static_cast<float>(width);
    FieldAt<float>(canvas, kCanvasClipHeight) = static_cast<float>(height);
    FieldAt<int32_t>(canvas, kCanvasWidth) = width;
    FieldAt<int32_t>(canvas, kCanvasHeight) = height;
}

STANDIN_HOOKABLE void STANDIN_THISCALL FCanvasUtil_vInit(void* util, void* viewport, void* renderInterface,
                                                         int32_t flags) {
    if (!Readable(viewport, kViewportHeight + sizeof(int32_t))) return;
    FieldAt<int32_t>(util, kCanvasUtilWidth) = FieldAt<int32_t>(viewport, kViewportWidth);
    FieldAt<int32_t>(util, kCanvasUtilHeight) = FieldAt<int32_t>(viewport, kViewportHeight);
}

STANDIN_HOOKABLE void STANDIN_THISCALL UCanvas_execDrawPortal(void* canvas, void* frame, void* result) {
    auto* portal = static_cast<PortalFrame*>(frame);
    if (portal != nullptr && portal->draw != nullptr) portal->draw(portal->context);
}

STANDIN_HOOKABLE void* STANDIN_THISCALL FCameraSceneNode_Construct(void* node, void* viewport, void* actor,
                                                                   EngineVector location, EngineRotator rotation,
                                                                   float fov) {
    FieldAt<float>(node, kCameraFOV) = fov;
    FieldAt<void*>(node, kCameraViewport) = viewport;
    return node;
}

// The console: a typed command goes to the viewport first; one that nothing takes is reported.
int32_t __cdecl StandInConsoleCommand(void* viewport, const char* command) {
    using ExecFn = int32_t(STANDIN_THISCALL*)(void*, const char*, void*);
    auto exec = reinterpret_cast<ExecFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("Engine.dll"), "?Exec@UViewport@@UAEHPBDAAVFOutputDevice@@@Z")));
    uint8_t outputDevice[16] = {};
    const int32_t handled = exec != nullptr ? exec(viewport, command, outputDevice) : 0;
    if (!handled) {
        ++g_record.unrecognized;
        std::snprintf(g_record.consoleOutput, sizeof(g_record.consoleOutput), "Unrecognized command: %s", command);
    } else {
        g_record.consoleOutput[0] = '\0';
    }
    return handled;
}

EngineViewportRecord* __cdecl StandInEngineViewportRecord() { return &g_record; }

}  // extern "C"
