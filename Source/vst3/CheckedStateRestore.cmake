# JUCE 7.0.5's VST3 wrapper appends private data to the plug-in's state and, on restore, trusts
# the 8-byte size field in front of its "JUCEPrivateData" marker: a damaged field makes it read
# outside the state and crash the host. The plug-in is built with a copy of the wrapper whose
# restore checks that field first; the copy is made at configure time from the installed JUCE,
# and configuring stops if the line it extends is not found. See docs/vst3-state-restore.md.

get_target_property(tonivar_juce_modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
set(tonivar_wrapper_dir "${tonivar_juce_modules}/juce_audio_plugin_client/VST3")

file(READ "${tonivar_wrapper_dir}/juce_VST3_Wrapper.cpp" tonivar_wrapper)
file(READ "${CMAKE_CURRENT_LIST_DIR}/CheckedPrivateDataSize.inc" tonivar_check)
set(tonivar_unchecked "                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);\n")

string(FIND "${tonivar_wrapper}" "${tonivar_unchecked}" tonivar_at)
if(tonivar_at EQUAL -1)
    message(FATAL_ERROR "The VST3 wrapper of this JUCE differs from 7.0.5: review ${CMAKE_CURRENT_LIST_DIR}/CheckedStateRestore.cmake")
endif()
string(REPLACE "${tonivar_unchecked}" "${tonivar_check}${tonivar_unchecked}" tonivar_wrapper "${tonivar_wrapper}")

set(tonivar_checked_wrapper "${CMAKE_CURRENT_BINARY_DIR}/juce_VST3_Wrapper_checked.cpp")
file(WRITE "${tonivar_checked_wrapper}.new" "${tonivar_wrapper}")
configure_file("${tonivar_checked_wrapper}.new" "${tonivar_checked_wrapper}" COPYONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${tonivar_wrapper_dir}/juce_VST3_Wrapper.cpp" "${CMAKE_CURRENT_LIST_DIR}/CheckedPrivateDataSize.inc")

# The module's VST3 unit only includes the wrapper; the bundle compiles the checked copy in its
# place. Its own includes ("../utility/...") resolve through the wrapper's folder.
get_target_property(tonivar_vst3_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list(TRANSFORM tonivar_vst3_sources REPLACE ".*/juce_audio_plugin_client_VST3\\.(cpp|mm)$" "${tonivar_checked_wrapper}")
set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES ${tonivar_vst3_sources})
target_include_directories(BelmaraTonivar_VST3 PRIVATE "${tonivar_wrapper_dir}")
message(STATUS "VST3 wrapper with checked state restore: ${tonivar_checked_wrapper}")
