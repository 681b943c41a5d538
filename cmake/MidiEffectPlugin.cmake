# The vendor's VST3 MIDI effects: one juce_add_plugin call with what every one of them shares (the
# vendor's identity from Packaging/Identity.cmake, the VST3 MIDI-effect settings), the JUCE
# settings they are compiled with, and JUCE's audio processors. The caller adds the sources, the
# libraries of its own and the checked VST3 wrapper.
include(${CMAKE_SOURCE_DIR}/Packaging/Identity.cmake)

function(tonivar_add_midi_effect target product_name plugin_code)
    juce_add_plugin(${target}
        PRODUCT_NAME "${product_name}"
        COMPANY_NAME "${TONIVAR_COMPANY_NAME}"
        COMPANY_WEBSITE "${TONIVAR_COMPANY_WEBSITE}"
        COMPANY_EMAIL "${TONIVAR_COMPANY_EMAIL}"
        PLUGIN_MANUFACTURER_CODE ${TONIVAR_MANUFACTURER_CODE}
        PLUGIN_CODE ${plugin_code}
        VERSION ${TONIVAR_VERSION}
        FORMATS VST3
        IS_SYNTH FALSE
        NEEDS_MIDI_INPUT TRUE
        NEEDS_MIDI_OUTPUT TRUE
        IS_MIDI_EFFECT TRUE
        EDITOR_WANTS_KEYBOARD_FOCUS FALSE
        COPY_PLUGIN_AFTER_BUILD FALSE
        VST3_CATEGORIES ${TONIVAR_VST3_CATEGORY})

    target_compile_definitions(${target} PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0)
    target_link_libraries(${target}
        PRIVATE
            juce::juce_audio_processors
        PUBLIC
            juce::juce_recommended_config_flags)
    target_compile_options(${target} PRIVATE -Wno-dangling-pointer)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE TRUE)
endfunction()

# A target that puts the plug-in's bundle into TONIVAR_VST3_DIR as "<product name>.vst3", in place
# of an earlier copy.
function(tonivar_add_bundle_install install_target plugin_target product_name)
    set(bundle "$<TARGET_GENEX_EVAL:${plugin_target}_VST3,$<TARGET_PROPERTY:${plugin_target}_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
    set(installed "${TONIVAR_VST3_DIR}/${product_name}.vst3")
    add_custom_target(${install_target}
        COMMAND ${CMAKE_COMMAND} -E make_directory "${TONIVAR_VST3_DIR}"
        COMMAND ${CMAKE_COMMAND} -E remove_directory "${installed}"
        COMMAND ${CMAKE_COMMAND} -E copy_directory "${bundle}" "${installed}"
        COMMAND ${CMAKE_COMMAND} -E echo "Installed ${installed}"
        DEPENDS ${plugin_target}_VST3
        VERBATIM)
endfunction()
