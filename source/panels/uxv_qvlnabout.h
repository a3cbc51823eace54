// The about page: logo, version, edition and build. Message thread only.
#pragma once

#include "zux_viewport.h"

class uxv_qvlnabout : public zux_viewport {
public:
    enum Line : FourCC { kName = "UCaA"_cc, kVersion, kEdition, kBuild, kBuildKind, kCredit, kPlatformGlyph };

    using zux_viewport::zux_viewport;

    void createWithBounds(zuxRect rect) override;

private:
    void buildAboutContent();
    void fillAboutTexts();
};
