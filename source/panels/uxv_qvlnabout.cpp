/*
 * Fills a viewport with one page of logo and text lines, then writes the version, edition and
 * build from the application's system info. The page must be in place before the texts, because
 * they are written to lines found in it by id.
 */
#include "panels/uxv_qvlnabout.h"

#include "ctl/zuxi_logo.h"
#include "zux_app.h"

namespace {

using About = uxv_qvlnabout;
using LineText = zuxBoundedText<63>;

constexpr int kScrollBarThickness = 8, kBottomMargin = 12;

#if JUCE_WINDOWS
constexpr std::string_view kPlatformIcon = "\uF17A";
#else
// Every platform other than Windows takes this branch.
constexpr std::string_view kPlatformIcon = "\uF17C";
#endif

// The text defaults to empty for lines that fillAboutTexts writes at run time.
constexpr zuxViewLayoutRec line(FourCC id, zuxRect rect, int font, float fontAdjust, std::string_view text = "") {
    return zuxLabel(id, rect, text).font(font, fontAdjust).withFlagsB(kZuxTextCentred);
}

// clang-format off
constexpr zuxViewLayoutRec kLayout[] = {
    zuxRec(kZuxLogo, kZuxNoId, {380, 50, 400, 400}).withParam1(zuxi_logo::kSquare).withFlagsA(kZuxFamilyB | kZuxModeDisplay),
    line(About::kName,          { 15,  48, 380, 60}, kFontRoleLogo, 30, "APPX_LOGO_Name").withFlagsA(kZuxFamilyB)
        .withFlagsB(kZuxLogoFont),
    line(kZuxNoId,              { 15, 100, 380, 40}, kFontDefault,  12, "modular synthesizer"),
    line(About::kVersion,       { 35, 180, 280, 30}, kZuxFontText,   3),
    line(About::kCredit,        { 35, 210, 280, 30}, kFontDefault,   1, "powered by the vorn engine"),
    line(About::kEdition,       {130, 250, 170, 20}, kZuxFontText,   0),
    line(About::kBuild,         {130, 270, 170, 20}, kZuxFontText,   0),
    line(About::kBuildKind,     {130, 290, 170, 20}, kZuxFontText,   0),
    line(About::kPlatformGlyph, { 77, 254,  50, 50}, kZuxFontIcons, 12, kPlatformIcon),
};
// clang-format on

}  // namespace

void uxv_qvlnabout::createWithBounds(zuxRect rect) {
    // The rectangle is handed over first, as buildAboutContent sizes the page from the design
    // bounds.
    configure(true, false, rect, kScrollBarThickness);
    buildAboutContent();
    fillAboutTexts();
}

void uxv_qvlnabout::buildAboutContent() {
    auto page = std::make_unique<zux_view>(this);
    page->setTarget(this);
    page->boundsAndCreate(getDesignBounds().atOrigin(), kLayout);
    // The logo reaches lowest in the table, to 50 + 400 = 450, so it decides the fitted height.
    page->fitToChildren(false, true, 0, kBottomMargin);
    // The viewport now owns the page and the local pointer is empty, so later access goes through
    // getContent.
    setContent(std::move(page));
}

void uxv_qvlnabout::fillAboutTexts() {
    const zuxSysInfo& info = zux_app::of(*this).zuxaGetSysInfo();
    const bool standalone = getApp().zuxaGetUIKind() == kZuxUIStandalone;
    const auto fill = [this](Line which, const LineText& text) {
        getContent()->findChild(which)->setText(text.toString());
    };
    fill(kVersion, "version " + info.versionText);
    fill(kEdition, juce::String("Quorvelin") + (standalone ? " (APP)" : "") + (info.isEffect ? " (FX)" : ""));
    fill(kBuild, info.platformText + (info.isEffect ? " FX" : "") + " build " + juce::String(info.buildNumber));
    // The pointer size tells how this program was built, not what the operating system is.
    fill(kBuildKind, info.buildKind + (sizeof(void*) == 8 ? " (64bit)" : " (32bit)"));
}
