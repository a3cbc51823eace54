# JUCE, compiled once as `jucelib`. Everything links that library, never a juce::juce_* target.

# Debian's JUCE bundles none of the system_libraries.
if(WIN32)
    include(${CMAKE_CURRENT_LIST_DIR}/windows/Dependencies.cmake)
else()
    find_package(JUCE CONFIG REQUIRED)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(SYS REQUIRED IMPORTED_TARGET libpng libjpeg zlib sqlite3)
    add_library(system_libraries ALIAS PkgConfig::SYS)
endif()

add_library(jucelib STATIC)
target_link_libraries(jucelib PRIVATE juce::juce_audio_utils PUBLIC system_libraries)
target_compile_definitions(jucelib
    PUBLIC
        JUCE_WEB_BROWSER=0 JUCE_USE_CURL=0 JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0
        JUCE_VST3_CAN_REPLACE_VST2=0 JUCE_DISPLAY_SPLASH_SCREEN=0
        $<$<PLATFORM_ID:Linux>:JUCE_JACK=1>
    PRIVATE JUCE_JACK_CLIENT_NAME="Quorvelin"
    INTERFACE $<TARGET_PROPERTY:jucelib,COMPILE_DEFINITIONS>)
target_include_directories(jucelib SYSTEM INTERFACE $<TARGET_PROPERTY:jucelib,INCLUDE_DIRECTORIES>)
if(QUORVELIN_SANITIZE MATCHES undefined)
    # Checking JUCE's own arithmetic would double its compile time, and what that finds is not ours to mend.
    target_compile_options(jucelib PRIVATE -fno-sanitize=undefined)
endif()

# The precompiled headers that every room reuses.
add_library(juce_headers STATIC ${QUORVELIN_EMPTY_SOURCE})
target_link_libraries(juce_headers PRIVATE jucelib)
target_compile_options(juce_headers PRIVATE ${QUORVELIN_WARNINGS})
target_precompile_headers(juce_headers PRIVATE
    <juce_audio_utils/juce_audio_utils.h> <span> <optional> <variant> <string_view> <charconv> <numbers>)
