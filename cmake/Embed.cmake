# Packs files into ZIP archives and builds files into the program.

# The system's own Python comes first: it is the one that sees the distribution's modules.
find_program(QUORVELIN_PYTHON python3 HINTS /usr/bin REQUIRED NO_CMAKE_FIND_ROOT_PATH)

# Packs FILES, and whatever FOLDERS hold when the archive is built, into `archive`: flat, and sorted by name.
# It is packed again when one of FILES or DEPENDS changes.
function(quorvelin_pack archive)
    cmake_parse_arguments(PACK "" "" "FILES;FOLDERS;DEPENDS" ${ARGN})
    set(script ${PROJECT_SOURCE_DIR}/scripts/pack-archive)
    get_filename_component(name ${archive} NAME)
    add_custom_command(OUTPUT ${archive}
        COMMAND ${QUORVELIN_PYTHON} ${script} ${archive} ${PACK_FILES} ${PACK_FOLDERS}
        DEPENDS ${script} ${PACK_FILES} ${PACK_DEPENDS}
        COMMENT "Packing ${name}" VERBATIM)
endfunction()

# Adds `std::span<const std::byte> embedded::<name>()` to `target`: the bytes of `file`, in read-only data.
function(quorvelin_embed target name file)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/embedded_${name}.cpp)
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/embedded.cpp.in ${source} @ONLY)
    set_source_files_properties(${source} PROPERTIES OBJECT_DEPENDS ${file})
    target_sources(${target} PRIVATE ${source})
endfunction()
