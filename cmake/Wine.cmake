# Windows programs of the build (tests, build-time tools) run under Wine through one wrapper per build folder,
# with its own prefix, persistent wineserver and virtual display.
set(KELVANE_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine/prefix")
set(KELVANE_WINE_STATE "${CMAKE_BINARY_DIR}/wine/state")
set(KELVANE_KEEPALIVE_EXE "${CMAKE_BINARY_DIR}/tests/bin/kelvane_keepalive.exe")
configure_file(${CMAKE_SOURCE_DIR}/tools/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(KELVANE_WINE_RUN "${CMAKE_BINARY_DIR}/wine-run")
set(CMAKE_CROSSCOMPILING_EMULATOR "${KELVANE_WINE_RUN}")
