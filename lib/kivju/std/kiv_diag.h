// Tells the diagnostics which engine instance the application runs. Message thread.
#pragma once

struct KIVDIAGOBJ {
    static inline int users = 0;
    static inline int engineIndex = -1;
};

inline void kivDiagInit() { ++KIVDIAGOBJ::users; }
inline void kivDiagSetEngine(int engineIndex) { KIVDIAGOBJ::engineIndex = engineIndex; }
inline int kivDiagGetEngine() { return KIVDIAGOBJ::engineIndex; }  // -1: none

inline void kivDiagExit() {
    if (KIVDIAGOBJ::users > 0 && --KIVDIAGOBJ::users == 0) kivDiagSetEngine(-1);
}
