# The plug-in: one shared-code library that every format (VST3, and LV2 and the standalone app where
# QUORL_PLUGIN_FORMATS asks for them), the tests and the benchmarks all link.
juce_add_plugin(QuorlOmbrel
    PRODUCT_NAME "Quorl Ombrel"
    VERSION ${PROJECT_VERSION}
    COMPANY_NAME "Quorl Audio"
    COMPANY_WEBSITE ""
    COMPANY_EMAIL ""
    BUNDLE_ID com.quorlaudio.ombrel
    PLUGIN_MANUFACTURER_CODE Qrlm
    PLUGIN_CODE QOMB
    FORMATS ${QUORL_PLUGIN_FORMATS}
    # Our own name for the plug-in: LV2 hosts take the URI as its identity, and we own no web address.
    LV2URI "urn:quorl-audio:ombrel"
    VST3_CATEGORIES Fx
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE)

set(QUORL_SOURCES
    Source/PluginProcessor.cpp
    Source/ParameterLayout.cpp
    Source/state/StateBlock.cpp
    Source/state/UntrustedXml.cpp
    Source/state/XmlNesting.cpp
    Source/state/UntrustedFile.cpp
    Source/state/LocaleFreeNumber.cpp
    Source/state/ParameterTreeSanitiser.cpp
    Source/editor/PluginEditor.cpp
    Source/editor/PresetChooser.cpp
    Source/editor/PresetDialog.cpp
    Source/editor/QuorlOmbrelLookAndFeel.cpp
    Source/editor/Theme.cpp
    Source/dsp/SaturationEngine.cpp
    Source/dsp/HalfBandFilters.cpp
    Source/dsp/FactoryPresets.cpp
    Source/dsp/SequencerGate.cpp
    Source/presets/PresetManager.cpp
    Source/presets/PresetFileStamp.cpp)
target_sources(QuorlOmbrel PRIVATE ${QUORL_SOURCES})

target_include_directories(QuorlOmbrel PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/Source")

target_compile_definitions(QuorlOmbrel PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=1
    JUCE_IGNORE_VST3_MISMATCHED_PARAMETER_ID_WARNING=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0)

target_link_libraries(QuorlOmbrel
    PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp
        PkgConfig::QUORL_SYSTEM_LIBS
    PUBLIC
        juce::juce_recommended_config_flags)

set_source_files_properties(${QUORL_SOURCES}
    TARGET_DIRECTORY QuorlOmbrel
    PROPERTIES COMPILE_OPTIONS "${QUORL_OWN_CODE_FLAGS}")

# The engine's tanh and sine loops vectorise only when both sides of a select may be evaluated;
# unlike -ffast-math this changes no result. Its copies of a few hundred bytes stay vector loops:
# GCC would make them string instructions, which take longer to start than the copies take.
set_property(SOURCE Source/dsp/SaturationEngine.cpp TARGET_DIRECTORY QuorlOmbrel
    APPEND PROPERTY COMPILE_OPTIONS -fno-trapping-math $<$<CXX_COMPILER_ID:GNU>:-fno-tree-loop-distribute-patterns>)

# Anything else that runs the processor in-process (tests, benchmarks) links the same compiled code
# through this target instead of compiling JUCE a second time.
add_library(QuorlOmbrelInProcess INTERFACE)
target_link_libraries(QuorlOmbrelInProcess INTERFACE
    QuorlOmbrel
    PkgConfig::QUORL_SYSTEM_LIBS
    juce::pkgconfig_JUCE_IMG_LINUX_DEPS
    ${CMAKE_DL_LIBS} pthread rt)
target_include_directories(QuorlOmbrelInProcess INTERFACE
    $<TARGET_PROPERTY:QuorlOmbrel,INCLUDE_DIRECTORIES>)
target_compile_definitions(QuorlOmbrelInProcess INTERFACE
    $<TARGET_PROPERTY:QuorlOmbrel,COMPILE_DEFINITIONS>)
pkg_check_modules(QUORL_GUI_LIBS REQUIRED IMPORTED_TARGET freetype2 fontconfig alsa)
target_link_libraries(QuorlOmbrelInProcess INTERFACE PkgConfig::QUORL_GUI_LIBS)

# The VST3 module exports its own factory, which wraps the framework's so that the component checks a
# host's state before the framework reads it and the controller never calls Ardour back from inside a
# state call (Ardour 7 waits on itself there).
set(quorl_vst3_sources
    Source/vst3/Vst3EntryPoint.cpp
    Source/vst3/ComponentFront.cpp
    Source/vst3/ControllerFront.cpp
    Source/vst3/Vst3StateFraming.cpp)
target_sources(QuorlOmbrel_VST3 PRIVATE ${quorl_vst3_sources})
set_source_files_properties(${quorl_vst3_sources} TARGET_DIRECTORY QuorlOmbrel_VST3
    PROPERTIES COMPILE_OPTIONS "${QUORL_OWN_CODE_FLAGS}")
set_property(SOURCE "${JUCE_DIR}/modules/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp"
    TARGET_DIRECTORY QuorlOmbrel_VST3
    APPEND PROPERTY COMPILE_DEFINITIONS GetPluginFactory=quorlFrameworkPluginFactory)
