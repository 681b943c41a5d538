# The Windows module, built by this (Linux) build: the same tree configured again in
# <build>/windows with the MinGW-w64 toolchain, and its smoke test run under wine. Needs the
# packages g++-mingw-w64-x86-64-posix, libz-mingw-w64-dev, dpkg-dev, wine and wine64.
find_program(TONIVAR_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(TONIVAR_WINE64 wine64 PATHS /usr/lib/wine)
if(NOT TONIVAR_MINGW_CXX OR NOT TONIVAR_WINE64)
    message(FATAL_ERROR "The Windows module needs MinGW-w64 and wine: apt-get install g++-mingw-w64-x86-64-posix "
        "libz-mingw-w64-dev dpkg-dev wine wine64, or configure with -DTONIVAR_WINDOWS_MODULE=OFF")
endif()

include(ExternalProject)
set(tonivar_windows_build "${CMAKE_BINARY_DIR}/windows")
set(tonivar_windows_bundle "${tonivar_windows_build}/Source/BelmaraTonivar_artefacts/${CMAKE_BUILD_TYPE}/VST3/Belmara Tonivar.vst3")
set(tonivar_windows_loader "${tonivar_windows_build}/tests/windows/tonivar_windows_loader.exe")
ExternalProject_Add(BelmaraTonivar_Windows
    SOURCE_DIR "${CMAKE_SOURCE_DIR}"
    BINARY_DIR "${tonivar_windows_build}"
    CMAKE_GENERATOR Ninja
    CMAKE_ARGS
        "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake"
        "-DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}"
    # The cross build's own Ninja knows what is out of date.
    BUILD_ALWAYS TRUE
    BUILD_BYPRODUCTS "${tonivar_windows_loader}"
    INSTALL_COMMAND "")

if(TONIVAR_TESTS)
    add_test(NAME WindowsModuleUnderWine
        COMMAND "${CMAKE_SOURCE_DIR}/tests/windows/run-under-wine.sh" "${TONIVAR_WINE64}"
            "${tonivar_windows_loader}" "${tonivar_windows_bundle}" "${tonivar_windows_build}/wineprefix")
    set_tests_properties(WindowsModuleUnderWine PROPERTIES TIMEOUT 300)
endif()
