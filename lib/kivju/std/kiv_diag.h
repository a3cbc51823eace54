// Tells the diagnostics which engine instance the application runs. Message thread.
#pragma once

namespace juce {
class String;
}
struct KIVDIAG_PERFRING;

struct KIVDIAGOBJ {
    static inline int users = 0;
    static inline int engineIndex = -1;         // -1: none
    static inline void (*cleanUp)() = nullptr;  // called as the last user goes

    // Debug builds only: the performance document of diagnostics/kiv_diag_perf.h.
    static void clearPerfDocument();
    static void rebuildPerfDocument();  // from the service's own ring
    static void buildPerfDocument(const KIVDIAG_PERFRING& ring, double nsTick);
    // Text that is refused leaves the document as it was.
    static bool setPerfDocumentXml(const juce::String& text);
    static bool importPerfText(const juce::String& text);
};

inline void kivDiagInit() { ++KIVDIAGOBJ::users; }
inline void kivDiagSetEngine(int engineIndex) { KIVDIAGOBJ::engineIndex = engineIndex; }

inline void kivDiagExit() {
    if (KIVDIAGOBJ::users == 0 || --KIVDIAGOBJ::users > 0) return;
    kivDiagSetEngine(-1);
    if (KIVDIAGOBJ::cleanUp) KIVDIAGOBJ::cleanUp();
}
