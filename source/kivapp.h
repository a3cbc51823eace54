// Quorvelin's application object. It is also the component that holds the main panels: a window adds it as a child and
// sizes it. Message thread only, except where zux_app says otherwise.
#pragma once

#include "kivapp_params.h"
#include "zux_app.h"
#include "zux_view.h"

class kivapp : public zux_app, public juce::Component {
public:
    static constexpr zuxRectTable kDesignBounds{{0, 0, 1024, 708}, {0, 0, 1024, 678}};

    enum Panel { kPanelBackground, kPanelTop, kPanelPatch, kPanelKeys, kPanelCount };

    explicit kivapp(zuxAppBuild build = {});
    // Shuts down if the owner has not.
    ~kivapp() override;

    // Null until the views are first built. The panels outlive the removal of the views.
    zux_view* getPanel(Panel panel) const { return panels[panel].get(); }

    void zuxaAppParam_HandleAppParamSetValue(int index, float value) override;
    void zuxaAppParam_HandleAppParamSetString(int index, const juce::String& text) override;

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    static constexpr int kNoNews = INT_MIN;

    void zuxaOnSystemUI() override;
    void zuxaOnDestroy() override;
    void zuxaOnCreateViews() override;
    void zuxaOnRemoveViews() override;
    void zuxaOnAppMsg(FourCC message, int argument) override;
    void zuxaOnParamsSettled() override;

    std::array<std::unique_ptr<zux_view>, kPanelCount> panels;
    // The arguments of the two messages about the arpeggiator, on their way to the message thread.
    std::atomic<int> arpEnableNews = kNoNews, arpSelectionNews = kNoNews;
};
