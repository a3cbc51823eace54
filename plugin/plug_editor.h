// The plug-in's window. It shows the application's views for as long as it lives, and remembers its size.
// Message thread.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class kivapp;

class jucePlugEditor : public juce::AudioProcessorEditor {
public:
    jucePlugEditor(juce::AudioProcessor& owner, kivapp& application);
    ~jucePlugEditor() override;

    void resized() override;

private:
    kivapp& app;
};
