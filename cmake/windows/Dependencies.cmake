# JUCE's modules and `system_libraries` for a Windows build, from the sources that scripts/windows-sources prepares.

set(sources_dir ${QUORVELIN_NATIVE_BUILD}/windows-sources)
if(NOT EXISTS ${sources_dir}/juce/made-from)
    message(FATAL_ERROR "Run `scripts/windows-sources ${sources_dir}` first, or `make windows`")
endif()

# find_package(JUCE) turns a cross build down, so its files are included by hand. Its tools run on the build machine.
file(GLOB juce_scripts /usr/lib/*/cmake/JUCE-*)
file(GLOB juceaide /usr/lib/*/juce/juceaide)
add_executable(juce::juceaide IMPORTED)
set_target_properties(juce::juceaide PROPERTIES IMPORTED_LOCATION ${juceaide})
set(JUCE_MODULES_DIR ${sources_dir}/juce CACHE INTERNAL "")
include(${juce_scripts}/JUCEModuleSupport.cmake)
include(${juce_scripts}/JUCEUtils.cmake)
file(GLOB juce_modules ${JUCE_MODULES_DIR}/juce_*)
juce_add_modules(${juce_modules} ALIAS_NAMESPACE juce)

find_library(ZLIB_ARCHIVE libz.a REQUIRED)

file(GLOB png_sources ${sources_dir}/png/png*.c)
list(FILTER png_sources EXCLUDE REGEX /pngtest.c$)
add_library(png STATIC ${png_sources})
target_include_directories(png SYSTEM PUBLIC ${sources_dir}/png)
target_link_libraries(png PUBLIC ${ZLIB_ARCHIVE})

# No picture of ours is a JPEG, but JUCE links the decoder; the plain C one will do.
set(WITH_SIMD OFF CACHE INTERNAL "")
set(WITH_TURBOJPEG OFF CACHE INTERNAL "")
set(ENABLE_SHARED OFF CACHE INTERNAL "")
set(CMAKE_POLICY_DEFAULT_CMP0048 NEW)
set(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT OFF)  # or it picks one on drive C:
add_subdirectory(${sources_dir}/jpeg jpeg EXCLUDE_FROM_ALL)
add_library(jpeg INTERFACE)
target_link_libraries(jpeg INTERFACE jpeg-static)
target_include_directories(jpeg SYSTEM INTERFACE
    ${CMAKE_CURRENT_LIST_DIR}/include ${sources_dir}/jpeg ${CMAKE_BINARY_DIR}/jpeg)

# With the search syntax of Debian's own SQLite, against which the library is tested.
add_library(sqlite STATIC ${sources_dir}/sqlite/amalgamation/sqlite3.c)
target_include_directories(sqlite SYSTEM PUBLIC ${sources_dir}/sqlite/amalgamation)
target_compile_definitions(sqlite PRIVATE SQLITE_ENABLE_FTS4 SQLITE_ENABLE_FTS3_PARENTHESIS SQLITE_OMIT_LOAD_EXTENSION)
target_compile_options(sqlite PRIVATE -fno-strict-aliasing -w)

add_library(system_libraries INTERFACE)
target_link_libraries(system_libraries INTERFACE png jpeg sqlite)
