# The HLSL to DXBC compiler of the presenter's shaders: vkd3d-shader's HLSL front end (from Wine's source
# package, fetched into KELVANE_VKD3D_DIR) built as a Windows console program, run under Wine at build time.
set(VKD3D_ROOT "${KELVANE_VKD3D_DIR}/libs/vkd3d")
set(VKD3D_SHADER_DIR "${VKD3D_ROOT}/libs/vkd3d-shader")
set(VKD3D_GENERATED_DIR "${CMAKE_BINARY_DIR}/vkd3d-parsers")
file(MAKE_DIRECTORY "${VKD3D_GENERATED_DIR}")

find_program(KELVANE_BISON bison REQUIRED)
find_program(KELVANE_FLEX flex REQUIRED)

foreach(parser hlsl preproc)
  add_custom_command(
    OUTPUT "${VKD3D_GENERATED_DIR}/${parser}.tab.c" "${VKD3D_GENERATED_DIR}/${parser}.tab.h"
    COMMAND "${KELVANE_BISON}" -d -o "${VKD3D_GENERATED_DIR}/${parser}.tab.c" "${VKD3D_SHADER_DIR}/${parser}.y"
    DEPENDS "${VKD3D_SHADER_DIR}/${parser}.y"
    COMMENT "bison ${parser}.y")
  add_custom_command(
    OUTPUT "${VKD3D_GENERATED_DIR}/${parser}.yy.c"
    COMMAND "${KELVANE_FLEX}" -o "${VKD3D_GENERATED_DIR}/${parser}.yy.c" "${VKD3D_SHADER_DIR}/${parser}.l"
    DEPENDS "${VKD3D_SHADER_DIR}/${parser}.l" "${VKD3D_GENERATED_DIR}/${parser}.tab.h"
    COMMENT "flex ${parser}.l")
  list(APPEND VKD3D_GENERATED_SOURCES
    "${VKD3D_GENERATED_DIR}/${parser}.tab.c" "${VKD3D_GENERATED_DIR}/${parser}.yy.c")
endforeach()

file(GLOB VKD3D_SHADER_SOURCES "${VKD3D_SHADER_DIR}/*.c")
add_library(kelvane_vkd3d_shader STATIC
  "${VKD3D_ROOT}/libs/vkd3d-common/debug.c"
  "${VKD3D_ROOT}/libs/vkd3d-common/error.c"
  "${VKD3D_ROOT}/libs/vkd3d-common/memory.c"
  "${VKD3D_ROOT}/libs/vkd3d-common/utf8.c"
  ${VKD3D_SHADER_SOURCES}
  ${VKD3D_GENERATED_SOURCES})
target_include_directories(kelvane_vkd3d_shader SYSTEM
  PUBLIC "${VKD3D_ROOT}/include"
  PRIVATE "${VKD3D_ROOT}/include/private" "${VKD3D_SHADER_DIR}" "${VKD3D_ROOT}" "${VKD3D_GENERATED_DIR}")
target_compile_definitions(kelvane_vkd3d_shader PRIVATE WINE_NO_NAMELESS_EXTENSION LIBVKD3D_SHADER_SOURCE)
# Wine's headers only for what MinGW lacks (wine/list.h, wine/rbtree.h): after the system folders. windows.h and
# d3dx9.h come first, before the library's private header defines NONAMELESSUNION.
target_compile_options(kelvane_vkd3d_shader PRIVATE -O2 -w
  "SHELL:-idirafter ${KELVANE_VKD3D_DIR}/include" "SHELL:-include windows.h" "SHELL:-include d3dx9.h")
set_target_properties(kelvane_vkd3d_shader PROPERTIES C_STANDARD 11 C_EXTENSIONS ON)

add_executable(kelvane_hlslc "${CMAKE_SOURCE_DIR}/tools/hlslc/hlslc.c")
target_link_libraries(kelvane_hlslc PRIVATE kelvane_vkd3d_shader)
target_compile_options(kelvane_hlslc PRIVATE ${KELVANE_WARNINGS})
set_target_properties(kelvane_hlslc PROPERTIES OUTPUT_NAME hlslc RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tools")

# kelvane_compile_hlsl(OUT_HEADERS SOURCE...): compiles each shader file's entry point (named after the file)
# with the profile its first line names ("// profile: ps_5_0") into a header with the bytecode as a byte array
# <Name>Bytecode, in OUTPUT_DIR.
function(kelvane_compile_hlsl out_headers output_dir)
  file(GLOB includes "${CMAKE_CURRENT_SOURCE_DIR}/*.hlsli")
  set(headers)
  foreach(source ${ARGN})
    get_filename_component(name "${source}" NAME_WE)
    file(STRINGS "${source}" profile_line REGEX "^// profile: [a-z]s_[0-9]_[0-9]" LIMIT_COUNT 1)
    if(NOT profile_line)
      message(FATAL_ERROR "${source}: the first line must name the shader profile (// profile: ps_5_0)")
    endif()
    string(REGEX REPLACE "^// profile: ([a-z]s_[0-9]_[0-9]).*" "\\1" profile "${profile_line}")
    set(header "${output_dir}/${name}Bytecode.h")
    add_custom_command(
      OUTPUT "${header}"
      COMMAND "${KELVANE_WINE_RUN}" "$<TARGET_FILE:kelvane_hlslc>" "${source}" "${name}" "${profile}" "${header}"
              "${name}Bytecode"
      DEPENDS kelvane_hlslc "${source}" ${includes}
      COMMENT "hlslc ${name} (${profile})"
      VERBATIM)
    list(APPEND headers "${header}")
  endforeach()
  set(${out_headers} ${headers} PARENT_SCOPE)
endfunction()
