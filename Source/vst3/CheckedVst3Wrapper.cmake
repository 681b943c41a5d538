# JUCE 7.0.5's VST3 wrapper, checked. On restore the unmodified wrapper trusts the private data it
# appends to the plug-in's state (a damaged or crafted project crashes the host), and it turns the
# host's events into MIDI in time that grows with the square of their number. The plug-in is
# built with a copy of the wrapper, made at configure time from the installed JUCE, that accepts
# that data only in the exact forms it writes and appends the host's events in order. Configuring
# stops if a line the copy changes is not found exactly once, or if the target would still
# compile the unmodified wrapper. See docs/vst3-state-restore.md and docs/limits.md.
#
#   tonivar_use_checked_vst3_wrapper(<target>)
#
# <target> is the VST3 target that juce_add_plugin made (for example BelmaraTonivar_VST3); it
# compiles the checked copy instead of the module's own VST3 unit.

set(tonivar_vst3_patches_dir "${CMAKE_CURRENT_LIST_DIR}")

# Replaces `original` with `replacement` in the variable named `text`, or stops configuring when
# `original` does not occur exactly once.
function(tonivar_replace_once text original replacement)
    string(FIND "${${text}}" "${original}" first)
    string(FIND "${${text}}" "${original}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "The VST3 wrapper of this JUCE differs from 7.0.5 (a line to change is "
            "missing or repeated): review ${tonivar_vst3_patches_dir}/CheckedVst3Wrapper.cmake\n${original}")
    endif()
    string(REPLACE "${original}" "${replacement}" changed "${${text}}")
    set(${text} "${changed}" PARENT_SCOPE)
endfunction()

# Every source that `target` compiles or takes from the libraries it links, as written (generator
# expressions unevaluated), into `result`.
function(tonivar_collect_sources target result)
    set(found "")
    set(pending ${target})
    set(seen "")
    while(pending)
        list(POP_FRONT pending current)
        if(NOT TARGET "${current}" OR "${current}" IN_LIST seen)
            continue()
        endif()
        list(APPEND seen "${current}")
        get_target_property(type ${current} TYPE)
        set(properties INTERFACE_SOURCES INTERFACE_LINK_LIBRARIES)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            list(APPEND properties SOURCES LINK_LIBRARIES)
        endif()
        foreach(property IN LISTS properties)
            get_target_property(values ${current} ${property})
            if(NOT values)
                continue()
            endif()
            if(property MATCHES "LINK_LIBRARIES$")
                foreach(library IN LISTS values)
                    # A library named inside a generator expression: its name is what follows.
                    if(NOT TARGET "${library}")
                        string(REGEX REPLACE ">+$" "" library "${library}")
                        string(REGEX REPLACE "^.*[:<,]" "" library "${library}")
                    endif()
                    list(APPEND pending "${library}")
                endforeach()
            else()
                list(APPEND found ${values})
            endif()
        endforeach()
    endwhile()
    set(${result} ${found} PARENT_SCOPE)
endfunction()

function(tonivar_use_checked_vst3_wrapper target)
    get_target_property(modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(wrapper_dir "${modules}/juce_audio_plugin_client/VST3")

    file(READ "${wrapper_dir}/juce_VST3_Wrapper.cpp" wrapper)
    file(READ "${tonivar_vst3_patches_dir}/CheckedPrivateData.inc" checked_private_data)
    set(private_data_size_used "                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);\n")
    tonivar_replace_once(wrapper "${private_data_size_used}" "${checked_private_data}${private_data_size_used}")

    # The host's events and the controller parameters mapped back to MIDI, appended in constant
    # time each and put in order once after the last: the class goes in front of the component,
    # every add in process() uses it, and it finishes before the plug-in sees the buffer.
    file(READ "${tonivar_vst3_patches_dir}/InOrderMidiInput.inc" in_order_input)
    set(component "//==============================================================================\nclass JuceVST3Component : public Vst::IComponent,\n")
    tonivar_replace_once(wrapper "${component}" "${in_order_input}${component}")
    tonivar_replace_once(wrapper "    MidiBuffer midiBuffer;\n" "    MidiBuffer midiBuffer;\n    InOrderMidiInput midiInput { midiBuffer };\n")
    tonivar_replace_once(wrapper "MidiEventList::toMidiBuffer (midiBuffer, *data.inputEvents);\n       #endif\n"
        "midiInput.add (*data.inputEvents);\n       #endif\n\n        midiInput.finish();\n")
    foreach(mapped channelPressureChange pitchWheel controllerEvent)
        tonivar_replace_once(wrapper "midiBuffer.addEvent (MidiMessage::${mapped} (channel," "midiInput.add (MidiMessage::${mapped} (channel,")
    endforeach()

    # The plug-in's MIDI back to the host without allocating for system-exclusive messages.
    file(READ "${tonivar_vst3_patches_dir}/MidiOutputWithoutAllocation.inc" output_without_allocation)
    tonivar_replace_once(wrapper "${component}" "${output_without_allocation}${component}")
    tonivar_replace_once(wrapper "    InOrderMidiInput midiInput { midiBuffer };\n"
        "    InOrderMidiInput midiInput { midiBuffer };\n    MidiOutputWithoutAllocation midiOutput;\n")
    tonivar_replace_once(wrapper "MidiEventList::pluginToHostEventList (*data.outputEvents, midiBuffer);"
        "midiOutput.toEventList (*data.outputEvents, midiBuffer);")

    set(checked "${CMAKE_CURRENT_BINARY_DIR}/${target}_juce_VST3_Wrapper_checked.cpp")
    file(WRITE "${checked}.new" "${wrapper}")
    configure_file("${checked}.new" "${checked}" COPYONLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${wrapper_dir}/juce_VST3_Wrapper.cpp"
        "${tonivar_vst3_patches_dir}/CheckedPrivateData.inc" "${tonivar_vst3_patches_dir}/InOrderMidiInput.inc"
        "${tonivar_vst3_patches_dir}/MidiOutputWithoutAllocation.inc")

    # The module's VST3 unit only includes the wrapper: it leaves the module's VST3 library (in
    # whatever form it is listed there) and the target compiles the checked copy. The copy's own
    # includes ("../utility/...") resolve through the wrapper's folder.
    set(unchecked_unit "juce_audio_plugin_client_VST3\\.(cpp|mm)|VST3/juce_VST3_Wrapper\\.cpp")
    get_target_property(module_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    list(FILTER module_sources EXCLUDE REGEX "${unchecked_unit}")
    set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES ${module_sources})
    target_sources(${target} PRIVATE "${checked}")
    target_include_directories(${target} PRIVATE "${wrapper_dir}")

    tonivar_collect_sources(${target} sources)
    set(unchecked ${sources})
    list(FILTER unchecked INCLUDE REGEX "${unchecked_unit}")
    if(NOT "${checked}" IN_LIST sources OR unchecked)
        message(FATAL_ERROR "${target} does not compile the checked VST3 wrapper alone: "
            "checked copy ${checked}, unmodified wrapper sources still listed: ${unchecked}")
    endif()
    message(STATUS "${target}: checked VST3 wrapper ${checked}")
endfunction()
