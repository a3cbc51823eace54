# `vst2_headers`: the free FST headers, under the names by which JUCE includes the VST2 interface.

find_path(FST_FOLDER fst.h HINTS /usr/include/pluginterfaces/fst REQUIRED NO_CMAKE_FIND_ROOT_PATH)
foreach(header aeffect.h aeffectx.h fst.h)
    file(READ ${FST_FOLDER}/${header} text)
    # JUCE counts on room for eight speakers in an arrangement; with none, its host overflows the heap.
    string(REPLACE "speakers[];" "speakers[8];" text "${text}")
    # Nor does a pin's record end at its short label: JUCE writes one byte beyond it, into room the format reserves.
    string(REPLACE "char shortLabel[8];" "char shortLabel[8];\n  char future[48];" text "${text}")
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/vst2/pluginterfaces/vst2.x/${header} CONTENT "@text@" @ONLY)
endforeach()

add_library(vst2_headers INTERFACE)
target_include_directories(vst2_headers SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/vst2)
target_compile_options(vst2_headers INTERFACE -Wno-cpp)  # they keep their to-do list in #warning lines
