/*
 * Renders components into images and saves them under the current theme, or runs a drawing
 * callback through a dark and a light one. Themes are selected globally, so forEachLook notes the
 * current name before it searches for the lightest theme and selects it again at the end.
 */
#include "support/gallery.h"

#include <gtest/gtest.h>

#include "kiv_theme.h"

namespace {

bool isBlank(const juce::Image& image) {
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            if (pixels.getPixelColour(x, y) != pixels.getPixelColour(0, 0)) return false;
    return true;
}

juce::String lightestTheme() {
    juce::String lightest;
    // Brightness is never negative, so the first theme is always taken. On a tie the earlier one
    // stays. The search leaves the last theme selected.
    float most = -1;
    for (int i = 0; i < kivThemeCount(); ++i) {
        kivThemeSelect(kivThemeAt(i)->name);
        const float brightness = kivThemeGetAppBGColor().toJuce().getPerceivedBrightness();
        if (brightness <= most) continue;
        most = brightness;
        lightest = kivThemeCurrentName();
    }
    return lightest;
}

}  // namespace

juce::Image snapshotOf(juce::Component& component) {
    // A component without a size still gets a valid image of one pixel.
    juce::Image image(juce::Image::RGB, std::max(1, component.getWidth()), std::max(1, component.getHeight()), true);
    juce::Graphics g(image);
    g.fillAll(kivThemeGetAppBGColor());
    component.paintEntireComponent(g, true);
    return image;
}

juce::Image saveToGallery(juce::Component& component, const juce::String& name) {
    const auto image = snapshotOf(component);
    EXPECT_FALSE(isBlank(image)) << name;
    const auto program = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    const auto file = program.getParentDirectory().getSiblingFile("gallery").getChildFile(name + ".png");
    // An output stream on an existing file writes after its old contents, so the file is removed
    // first. Creating it also creates the folder.
    file.deleteFile();
    file.create();
    juce::FileOutputStream stream(file);
    EXPECT_TRUE(stream.openedOk() && juce::PNGImageFormat().writeImageToStream(image, stream)) << name;
    return image;
}

void forEachLook(const std::function<void(const juce::String& lookName, float scale)>& draw) {
    const auto before = kivThemeCurrentName();
    const std::pair<juce::String, juce::String> themes[] = {{"dark", "Quorvelin"}, {"light", lightestTheme()}};
    for (const auto& [shade, theme] : themes) {
        kivThemeSelect(theme);
        for (const int percent : {70, 100, 200}) draw(shade + "-" + juce::String(percent), float(percent) / 100);
    }
    kivThemeSelect(before);
}
