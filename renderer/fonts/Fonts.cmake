# The overlay's two display faces, fetched by tools/fetch-deps.sh into KELVANE_FONTS_DIR, turned into read-only
# byte arrays at build time (no font file is kept in the sources). Included from the renderer's CMakeLists, so
# that the generated sources belong to the same folder as the target that compiles them.
set(KELVANE_FONT_SOURCE_DIR "${CMAKE_CURRENT_BINARY_DIR}/fonts")
file(MAKE_DIRECTORY "${KELVANE_FONT_SOURCE_DIR}")
set(KELVANE_FONT_SOURCES)
foreach(pair "Anton-Regular.ttf:AntonFontData" "BebasNeue-Regular.ttf:BebasNeueFontData")
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 file)
  list(GET pair 1 symbol)
  set(input "${KELVANE_FONTS_DIR}/${file}")
  if(NOT EXISTS "${input}")
    message(FATAL_ERROR "${input} is missing: tools/fetch-deps.sh fetches it")
  endif()
  set(output "${KELVANE_FONT_SOURCE_DIR}/${symbol}.cpp")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" -DINPUT=${input} -DOUTPUT=${output} -DNAME=${symbol}
            -P "${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake"
    DEPENDS "${input}" "${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake"
    COMMENT "Embedding ${file}")
  list(APPEND KELVANE_FONT_SOURCES "${output}")
endforeach()
target_sources(kelvane_renderer_objects PRIVATE ${KELVANE_FONT_SOURCES})
