// Draws components to PNG files in the folder "gallery" of the build tree, for people to look at.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The component on the theme's background.
juce::Image snapshotOf(juce::Component& component);

// Writes gallery/NAME.png and returns the picture. The test fails if the picture is blank or cannot be written.
juce::Image saveToGallery(juce::Component& component, const juce::String& name);

// Calls `draw` in a dark and a light theme at the scales 0.7, 1 and 2, with a name such as "dark-70" for the file.
// The theme service must be running; its theme is put back afterwards.
void forEachLook(const std::function<void(const juce::String& lookName, float scale)>& draw);
