// Where nodes and widgets meet the theme and font services.

#include "ctl/zuxi.h"
#include "kiv_fonts.h"
#include "kiv_theme.h"
#include "zux_view.h"

namespace {

// A negative family stands for the node's own; others pass through unchecked.
int resolveFamily(const zux& node, int family) { return family < 0 ? node.getColourFamily() : family; }

// The default height and its adjustment are both looked up by this kind, so they stay matched.
KivTextKind textKindOf(FourCC kind) {
    switch (kind) {
        case kZuxMenu:
        case kZuxIconMenu:
        case kZuxTargetMenu: return KivTextKind::Menu;
        case kZuxButton: return KivTextKind::Button;
        case kZuxLabel:
        case kZuxValueLabel: return KivTextKind::Label;
        default: return KivTextKind::Widget;
    }
}

}  // namespace

// The field is capped before the shift, while it is still in the same bit position as kZuxFamilyD,
// so larger values count as that family.
int zux::getColourFamily() const { return int(std::min(flagsA & kZuxFamilyMask, kZuxFamilyD) >> kZuxFamilyShift); }

juce::Colour zux::getColourControl(int family) const { return kivThemeGetControl(resolveFamily(*this, family)); }
juce::Colour zux::getColourControlOn(int family) const { return kivThemeGetControlOn(resolveFamily(*this, family)); }
juce::Colour zux::getColourPressed(int family) const { return kivThemeGetPressed(resolveFamily(*this, family)); }
juce::Colour zux::getColourDim(int family) const { return kivThemeGetDim(resolveFamily(*this, family)); }
juce::Colour zux::getColourDim2(int family) const { return kivThemeGetDim2(resolveFamily(*this, family)); }
juce::Colour zux::getColourDisabled(int family) const { return kivThemeGetDisabled(resolveFamily(*this, family)); }
juce::Colour zux::getAppBackgroundColour() { return kivThemeGetAppBGColor(); }
juce::Colour zux::getPopUpMenuBackgroundColour() { return kivThemeGetAppPopUpMenuBGColor(); }

juce::Colour zux::getColourCurrent(int family) const {
    // kZuxDim wins when both dim flags are set.
    if (hasFlagsA(kZuxDim)) return getColourDim(family);
    return hasFlagsA(kZuxDim2) ? getColourDim2(family) : getColourControl(family);
}

float zux::getDefaultFontHeight() const { return kivThemeGetTextHeight(textKindOf(kind)); }
float zux::getDefaultFontAdjust() const { return kivThemeGetTextHeightAdjust(textKindOf(kind)); }

void zux_view::paintBackground(juce::Graphics& g, float thickness) {
    paintPanel(g, kivThemeGetModuleOutlineColor(), thickness);
}

void zux_view::paintPanel(juce::Graphics& g, juce::Colour outline, float thickness) {
    // A margin of one pixel stays unpainted: a 100 by 40 view gets a 98 by 38 panel at 1, 1. The
    // outline is drawn after the fill, which would otherwise cover it.
    const auto panel = getLocalBounds().reduced(1).toFloat();
    g.setColour(kivThemeGetModuleBGColor());
    g.fillRect(panel);
    g.setColour(outline);
    g.drawRect(panel, thickness);
}

juce::Font zuxFont(int role, float height) { return kivFontGet(role, height); }

juce::Colour zuxLegibleInk(juce::Colour ink, juce::Colour fill, juce::Colour alternative) {
    constexpr float kLeastDifference = 0.2f;  // of perceived brightness, 0 to 1
    const auto difference = [&](juce::Colour c) {
        return std::abs(c.getPerceivedBrightness() - fill.getPerceivedBrightness());
    };
    const float ofInk = difference(ink);
    // Ink too close to the fill still stays if the alternative is no better. On a fill of 0.5, ink
    // of 0.6 differs by 0.1 and gives way to an alternative of 0.9, but not to one of 0.45, which
    // differs by only 0.05.
    return ofInk >= kLeastDifference || ofInk >= difference(alternative) ? ink : alternative;
}

// Height and adjustment are scaled together: 14 plus 1 at a vertical scale of 2 gives 30.
juce::Font zuxTextStyle::font(const zux& node) const { return zuxFont(role, (height + adjust) * node.getUIScale().y); }

juce::Font zuxTextStyle::languageFont(const zux& node) const {
    float increment = 0;
    // The typeface comes first because this call is handed the address of increment, which goes
    // into the height below before scaling.
    const juce::Font face(kivFontGetTypeface(role, &increment, node.hasFlagsB(kZuxLogoFont)));
    return face.withHeight((height + adjust + increment) * node.getUIScale().y);
}

// Other values of the masked bits mean left, whereas zuxJustificationOfAlignment falls back to
// centred.
juce::Justification zuxJustificationOfFlags(uint32_t flagsB) {
    switch (flagsB & kZuxTextMask) {
        case kZuxTextRight: return juce::Justification::centredRight;
        case kZuxTextCentred: return juce::Justification::centred;
        default: return juce::Justification::centredLeft;
    }
}

juce::Justification zuxJustificationOfAlignment(int alignment) {
    switch (alignment) {
        case kZuxAlignLeft: return juce::Justification::centredLeft;
        case kZuxAlignRight: return juce::Justification::centredRight;
        default: return juce::Justification::centred;
    }
}
