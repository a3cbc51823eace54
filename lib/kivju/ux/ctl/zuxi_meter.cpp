/*
 * Draws a thin centre line in the disabled colour and, over it, a bar whose length follows the
 * proportion, upward from the bottom or rightward from the left edge.
 */
#include "ctl/zuxi_meter.h"

void zuxi_meter::paint(juce::Graphics& g) {
    const int width = getWidth(), height = getHeight(), breadth = std::min(width, height);
    const int barInset = breadth / 4 + 1, barBreadth = breadth - 3 * (breadth / 4) + int(4 * getUIScale().x);
    const bool vertical = height > width;

    g.setColour(getColourDisabled());
    g.fillRect(vertical ? juce::Rectangle(width / 2, 0, 1, height) : juce::Rectangle(0, height / 2, width, 1));
    g.setColour(getColourControl());
    if (vertical) {
        // At height 100, proportion 0.25 gives top 75 and so 25 filled pixels.
        const int top = int((1 - getProportion()) * float(height));
        g.fillRect(barInset, top, barBreadth, height - top);
    } else {
        g.fillRect(0, barInset, int(getProportion() * float(width)), barBreadth);
    }
}
