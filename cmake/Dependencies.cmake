# Third-party code, fetched by tools/fetch-deps.sh into KELVANE_DEPS_DIR (cached: a second run fetches nothing).
execute_process(
  COMMAND bash "${CMAKE_SOURCE_DIR}/tools/fetch-deps.sh" "${KELVANE_DEPS_DIR}"
  RESULT_VARIABLE fetch_result)
if(NOT fetch_result EQUAL 0)
  message(FATAL_ERROR "Fetching the third-party sources failed (see the fetch-deps lines above).")
endif()

# MinHook: the core's inline function hooks.
set(MINHOOK_DIR "${KELVANE_DEPS_DIR}/minhook")
add_library(minhook STATIC
  ${MINHOOK_DIR}/src/buffer.c ${MINHOOK_DIR}/src/hook.c ${MINHOOK_DIR}/src/trampoline.c ${MINHOOK_DIR}/src/hde/hde32.c)
target_include_directories(minhook SYSTEM PUBLIC ${MINHOOK_DIR}/include)
target_compile_options(minhook PRIVATE -O2 -w)
set_target_properties(minhook PROPERTIES C_STANDARD 11)

# Dear ImGui with its Win32 and Direct3D 11 backends: the renderer's overlay.
set(IMGUI_DIR "${KELVANE_DEPS_DIR}/imgui")
add_library(imgui STATIC
  ${IMGUI_DIR}/imgui.cpp ${IMGUI_DIR}/imgui_draw.cpp ${IMGUI_DIR}/imgui_tables.cpp ${IMGUI_DIR}/imgui_widgets.cpp
  ${IMGUI_DIR}/imgui_demo.cpp
  ${IMGUI_DIR}/backends/imgui_impl_win32.cpp ${IMGUI_DIR}/backends/imgui_impl_dx11.cpp)
target_include_directories(imgui SYSTEM PUBLIC ${IMGUI_DIR} ${IMGUI_DIR}/backends)
target_compile_options(imgui PRIVATE -w -Wno-array-bounds)
# An assertion inside the overlay library must never abort the game (the configuration header says how).
target_compile_definitions(imgui PUBLIC "IMGUI_USER_CONFIG=\"${CMAKE_SOURCE_DIR}/renderer/ImGuiConfig.h\"")
target_link_libraries(imgui PUBLIC d3d11 dxgi d3dcompiler dwmapi gdi32)

set(KELVANE_FONTS_DIR "${KELVANE_DEPS_DIR}/fonts")
set(KELVANE_FSR_REFERENCE_DIR "${KELVANE_DEPS_DIR}/amd-fsr/thirdparty/amd-fsr")
set(KELVANE_VKD3D_DIR "${KELVANE_DEPS_DIR}/vkd3d")

# GoogleTest from Debian's sources, cross-built.
if(BUILD_TESTING OR NOT DEFINED BUILD_TESTING)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
