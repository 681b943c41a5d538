# The Windows module, cross-built from this tree with cmake/mingw-w64-x86_64.cmake: the plug-in
# from the same sources as the Linux bundle (with the same checked VST3 wrapper), its version
# resource and manifest, and the loader that the smoke test runs under wine.

# Debian installs JUCE's CMake package in the build machine's multiarch folder, which a cross
# build does not search by itself; the Linux juceaide runs unchanged as a build tool.
find_package(JUCE CONFIG REQUIRED PATHS /usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/cmake)

# libpng and libjpeg-turbo for MinGW, built once from Debian's sources and cached outside the tree.
execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/prepare-windows-libraries.sh
    OUTPUT_VARIABLE tonivar_windows_libraries OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE tonivar_prepared)
if(NOT tonivar_prepared EQUAL 0 OR NOT EXISTS "${tonivar_windows_libraries}/complete")
    message(FATAL_ERROR "Preparing libpng and libjpeg-turbo for MinGW-w64 failed (cmake/prepare-windows-libraries.sh)")
endif()
message(STATUS "MinGW-w64 libpng and libjpeg-turbo: ${tonivar_windows_libraries}")
# Prepared again when the cached libraries disappear or their recipe changes.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${tonivar_windows_libraries}/complete"
    "${CMAKE_CURRENT_LIST_DIR}/prepare-windows-libraries.sh"
    "${CMAKE_CURRENT_LIST_DIR}/windows-include/jpeglib.h")
find_library(tonivar_mingw_zlib NAMES libz.a REQUIRED)

add_subdirectory(Source/engine)
add_subdirectory(Source)

# JUCE's image readers use the system's libpng, libjpeg and zlib; link them statically.
target_include_directories(BelmaraTonivar BEFORE PRIVATE
    "${tonivar_windows_libraries}/include-first"
    "${tonivar_windows_libraries}/include")
target_link_libraries(BelmaraTonivar PRIVATE
    "${tonivar_windows_libraries}/lib/libpng16.a"
    "${tonivar_windows_libraries}/lib/libjpeg.a"
    "${tonivar_mingw_zlib}")

# The version resource and the manifest, compiled into the module itself.
include(Packaging/Identity.cmake)
string(REPLACE "." "," TONIVAR_VERSION_COMMAS "${TONIVAR_VERSION}")
set(TONIVAR_MANIFEST "${CMAKE_SOURCE_DIR}/Packaging/windows/BelmaraTonivar.manifest")
configure_file(Packaging/windows/VersionInfo.rc.in "${CMAKE_BINARY_DIR}/VersionInfo.rc" @ONLY)
target_sources(BelmaraTonivar_VST3 PRIVATE "${CMAKE_BINARY_DIR}/VersionInfo.rc")
set_source_files_properties("${CMAKE_BINARY_DIR}/VersionInfo.rc" TARGET_DIRECTORY BelmaraTonivar_VST3 PROPERTIES OBJECT_DEPENDS "${TONIVAR_MANIFEST}")
target_link_options(BelmaraTonivar_VST3 PRIVATE -s)   # no symbol table in the shipped module

add_subdirectory(tests/windows)
