# Sets `out` to the C++ sources in the given folders (not in their sub-folders).
function(quorvelin_sources out)
    list(TRANSFORM ARGN APPEND /*.cpp OUTPUT_VARIABLE patterns)
    file(GLOB found CONFIGURE_DEPENDS ${patterns})
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# Our own code: warnings are errors, and JUCE's headers come precompiled where `USES_JUCE` is given.
function(quorvelin_own_code target)
    target_compile_options(${target} PRIVATE ${QUORVELIN_WARNINGS})
    if("USES_JUCE" IN_LIST ARGN)
        target_precompile_headers(${target} REUSE_FROM juce_headers)
    endif()
endfunction()

# A room of the application: a static library that sees only the headers of the rooms that it USES.
# Headers are included by their path below ROOT. FOLDERS are the sub-folders of ROOT that hold sources
# too (wildcards allowed).
function(quorvelin_room name)
    cmake_parse_arguments(ROOM "" "ROOT" "FOLDERS;USES" ${ARGN})
    get_filename_component(root ${ROOM_ROOT} ABSOLUTE)
    list(TRANSFORM ROOM_FOLDERS PREPEND ${root}/)
    quorvelin_sources(sources ${root} ${ROOM_FOLDERS})
    add_library(${name} STATIC ${sources} ${QUORVELIN_EMPTY_SOURCE})
    target_include_directories(${name} PUBLIC ${root})
    target_link_libraries(${name} PUBLIC ${ROOM_USES})
    quorvelin_own_code(${name} USES_JUCE)
endfunction()

# For targets that exist only to carry settings.
set(QUORVELIN_EMPTY_SOURCE ${CMAKE_BINARY_DIR}/empty.cpp)
file(CONFIGURE OUTPUT ${QUORVELIN_EMPTY_SOURCE} CONTENT "")
