# What the LV2 plug-in and the standalone app need beyond juce_add_plugin: the factory presets as
# files that hosts' preset browsers read, and the standalone's own application class where the build
# makes the app.

# Debian's JUCE defines a default LV2 URI before the client reads the one juce_add_plugin wrote, so
# the client and the preset writer get ours directly.
set(quorl_lv2_uri_definition "JucePlugin_LV2URI=\"$<TARGET_PROPERTY:QuorlOmbrel,JUCE_LV2URI>\"")
target_compile_definitions(QuorlOmbrel_LV2 PRIVATE "${quorl_lv2_uri_definition}")

# The preset writer runs the plug-in's own processor over its own factory table, so the files
# cannot drift from what choosing a preset in the editor does.
set(quorl_preset_sources
    tools/presets/main.cpp
    tools/presets/FactoryStates.cpp
    tools/presets/Lv2PresetFiles.cpp
    tools/presets/VstPresetFile.cpp)
add_executable(ombrel-presets ${quorl_preset_sources})
target_link_libraries(ombrel-presets PRIVATE QuorlOmbrelInProcess)
target_compile_definitions(ombrel-presets PRIVATE "${quorl_lv2_uri_definition}")
set_source_files_properties(${quorl_preset_sources} PROPERTIES COMPILE_OPTIONS "${QUORL_OWN_CODE_FLAGS}")

get_target_property(quorl_lv2_bundle QuorlOmbrel_LV2 JUCE_PLUGIN_ARTEFACT_FILE)
# After the framework's helper has written manifest.ttl, which it rewrites on every link.
add_dependencies(QuorlOmbrel_LV2 ombrel-presets)
add_custom_command(TARGET QuorlOmbrel_LV2 POST_BUILD
    COMMAND ombrel-presets lv2 "${quorl_lv2_bundle}"
    VERBATIM)

set(QUORL_VST3_PRESETS "${CMAKE_BINARY_DIR}/presets/vst3")
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/presets/vst3.stamp"
    COMMAND ombrel-presets vst3 "${QUORL_VST3_PRESETS}"
    COMMAND "${CMAKE_COMMAND}" -E touch "${CMAKE_BINARY_DIR}/presets/vst3.stamp"
    DEPENDS ombrel-presets
    VERBATIM)
add_custom_target(QuorlOmbrel_VST3_Presets ALL DEPENDS "${CMAKE_BINARY_DIR}/presets/vst3.stamp")

# The LV2 library exports its own entry points, which wrap the framework's client so that the
# plug-in follows the host's transport and answers patch:Get, and its editor the desktop's scale.
set(quorl_lv2_sources Source/lv2/Lv2EntryPoint.cpp Source/lv2/Lv2Transport.cpp Source/lv2/AtomBounds.cpp
    Source/lv2/ControlPorts.cpp Source/lv2/EditorScale.cpp Source/desktop/DesktopScale.cpp)
target_sources(QuorlOmbrel_LV2 PRIVATE ${quorl_lv2_sources})
# The desktop's scale is read from its XSETTINGS manager, which the framework does not look at.
pkg_check_modules(QUORL_X11 REQUIRED IMPORTED_TARGET x11)
target_link_libraries(QuorlOmbrel_LV2 PRIVATE PkgConfig::QUORL_X11)
# The LV2 headers' iteration macros wrap declarations in parentheses.
set_source_files_properties(${quorl_lv2_sources} TARGET_DIRECTORY QuorlOmbrel_LV2
    PROPERTIES COMPILE_OPTIONS "${QUORL_OWN_CODE_FLAGS};-Wno-parentheses")
set_property(SOURCE "${JUCE_DIR}/modules/juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp"
    TARGET_DIRECTORY QuorlOmbrel_LV2
    APPEND PROPERTY COMPILE_DEFINITIONS lv2_descriptor=quorlFrameworkLv2Descriptor lv2ui_descriptor=quorlFrameworkLv2UiDescriptor)

if(TARGET QuorlOmbrel_Standalone)
    # The framework's standalone app would stay silent without an audio device and die on SIGTERM.
    set(quorl_standalone_sources
        Source/standalone/StandaloneApp.cpp Source/desktop/DesktopScale.cpp Source/standalone/MessageLookAndFeel.cpp)
    target_sources(QuorlOmbrel_Standalone PRIVATE ${quorl_standalone_sources})
    target_compile_definitions(QuorlOmbrel_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
    set_source_files_properties(${quorl_standalone_sources} TARGET_DIRECTORY QuorlOmbrel_Standalone
        PROPERTIES COMPILE_OPTIONS "${QUORL_OWN_CODE_FLAGS}")
    target_link_libraries(QuorlOmbrel_Standalone PRIVATE PkgConfig::QUORL_X11)

    # The standalone app offers JACK (and PipeWire's JACK), as Linux musicians run it. Only the device
    # module's own source needs to know: the framework loads libjack when the app runs, and the rest of
    # the shared code compiles as before.
    set_property(SOURCE "${JUCE_DIR}/modules/juce_audio_devices/juce_audio_devices.cpp" TARGET_DIRECTORY QuorlOmbrel
        APPEND PROPERTY COMPILE_DEFINITIONS JUCE_JACK=1)
endif()
