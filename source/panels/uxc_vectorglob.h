// A round pad whose two axes drive two host parameters. Alt-click returns both to their defaults. The target hears
// nothing. Message thread only.
#pragma once

#include "zux_view.h"

class uxc_vectorglob : public zux_view {
public:
    uxc_vectorglob(zuxParent parent, int xParam, int yParam);
    ~uxc_vectorglob() override { detach(); }

    // Each of these takes a host parameter, and ignores one that is not an axis. With no axis assigned the pad is
    // disabled.
    void clearParam(int param);
    void setParamAssigned(int param, bool assigned);
    void setAxisValue(int param, float value);
    juce::Point<float> getAxisValues() const { return {axes[0].value, axes[1].value}; }

    void createWithBounds(zuxRect rect) override;
    void destroyNode() override;
    // One of the parameters has changed. It does not say which, so both are read.
    void setValue(float) override;
    void onFlagsChanged() override { repaint(); }

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    static constexpr float kMiddle = 0.5f;

    struct Axis {
        int param;
        float value = kMiddle;
        bool assigned = false, inGesture = false;
    };

    juce::Rectangle<float> insetBounds(float designPixels) const;
    void beginGesture();
    void endGesture();
    void send(float x, float y);
    void valuesFromMouse(juce::Point<float> point);
    void detach();
    void paintCursor(juce::Graphics& g) const;

    std::array<Axis, 2> axes;  // x, then y
};
