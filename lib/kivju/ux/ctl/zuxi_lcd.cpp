/*
 * Shows a grid of coloured cells as square dots and reports which cell is touched. The cells live
 * in an image with one pixel for each cell, which the setters fill before they post a refresh.
 * Painting and touching share getDotSize and getDotArea, so a touch meets the dot that is drawn
 * there. The touched cell is stored before each notification, so that the receiver can read it.
 */
#include "ctl/zuxi_lcd.h"

namespace {

uint16_t pixelAt(const zux15BitImage& image, int column, int row) { return image.pixels[row * image.width + column]; }

constexpr uint16_t kOpaqueBit = 0x8000;

juce::Colour colourOf(uint16_t pixel) {
    // Each channel has five bits, with red highest: 0xFC00 is opaque red, and 31 becomes full
    // intensity.
    const auto channel = [pixel](int shift) { return float(pixel >> shift & 31) / 31; };
    return juce::Colour::fromFloatRGBA(channel(10), channel(5), channel(0), pixel & kOpaqueBit ? 1 : 0);
}

}  // namespace

void zuxi_lcd::setup(int columns, int rows, int borderWidth) {
    border = std::max(borderWidth, 0);
    // Without columns or rows the image is null; its size is then 0, so the setters change no cell
    // and no dots are drawn.
    cells = columns > 0 && rows > 0 ? juce::Image(juce::Image::ARGB, columns, rows, true) : juce::Image();
    postRefresh();
}

// Asks for colours only inside both the given size and the grid, so callers can index their image
// directly. Cells beyond the given size keep their colours, and one refresh serves them all.
void zuxi_lcd::setCells(int columns, int rows, const std::function<juce::Colour(int, int)>& colourAt) {
    for (int row = 0; row < std::min(rows, cells.getHeight()); ++row)
        for (int column = 0; column < std::min(columns, cells.getWidth()); ++column)
            cells.setPixelAt(column, row, colourAt(column, row));
    postRefresh();
}

void zuxi_lcd::fill(juce::Colour colour) {
    setCells(cells.getWidth(), cells.getHeight(), [colour](int, int) { return colour; });
}

void zuxi_lcd::setCell(juce::Colour colour, int column, int row) {
    if (!cells.getBounds().contains(column, row)) return;
    cells.setPixelAt(column, row, colour);
    postRefresh();
}

void zuxi_lcd::setFrom15BitImage(const zux15BitImage& image) {
    setCells(image.width, image.height, [&](int column, int row) { return colourOf(pixelAt(image, column, row)); });
}

void zuxi_lcd::blendFrom15BitImages(const zux15BitImage& under, const zux15BitImage& over) {
    setCells(std::min(under.width, over.width), std::min(under.height, over.height), [&](int column, int row) {
        const uint16_t top = pixelAt(over, column, row);
        // An opaque upper pixel hides the lower one. Otherwise the lower pixel shows and is made
        // opaque, whatever its own bit says.
        return colourOf(top & kOpaqueBit ? top : pixelAt(under, column, row) | kOpaqueBit);
    });
}

int zuxi_lcd::getDotSize() const {
    // A null image has no columns or rows to divide by.
    if (cells.isNull()) return 0;
    const auto inner = getLocalBounds().reduced(getMargin());
    // The largest whole size that fits both ways: 64 by 16 cells in 200 by 60 pixels get dots of
    // 3. It is 0 when there is less than a pixel for each cell.
    return std::min(inner.getWidth() / cells.getWidth(), inner.getHeight() / cells.getHeight());
}

juce::Rectangle<int> zuxi_lcd::getDotArea() const {
    const auto dots = cells.getBounds() * getDotSize();
    // Centres what whole dots leave over: 192 pixels of dots in a width of 200 start at 4.
    return dots.withPosition(getWidth() / 2 - dots.getWidth() / 2, getHeight() / 2 - dots.getHeight() / 2);
}

void zuxi_lcd::paint(juce::Graphics& g) {
    const auto dots = getDotArea();
    // Drawn around the dots, not the component's edge, and also when there are no dots.
    zuxFrame{frame.colour, float(border)}.paint(g, dots.expanded(getMargin()));
    if (dots.isEmpty()) return;
    const int dotSize = getDotSize();
    // Opened once for the whole loop, as access to the image's pixels need not be cheap.
    const juce::Image::BitmapData colours(cells, juce::Image::BitmapData::readOnly);
    for (int row = 0; row < colours.height; ++row)
        for (int column = 0; column < colours.width; ++column) {
            g.setColour(colours.getPixelColour(column, row));
            g.fillRect(dots.getX() + column * dotSize, dots.getY() + row * dotSize, dotSize, dotSize);
        }
}

void zuxi_lcd::touch(juce::Point<int> point) {
    // With dots of 3 starting at 4, x = 10 is column 2. The result is not limited to the grid;
    // mouseDown and mouseDrag check the point beforehand.
    if (const int dotSize = getDotSize(); dotSize > 0) touchedCell = (point - getDotArea().getPosition()) / dotSize;
}

void zuxi_lcd::mouseDown(const juce::MouseEvent& event) {
    if (!acceptsInput() || !getDotArea().contains(event.getPosition())) return;
    // Marks the press as taken; drags and releases without it are ignored.
    touching = true;
    touch(event.getPosition());
    notifyGestureBegin();
}

void zuxi_lcd::mouseDrag(const juce::MouseEvent& event) {
    // Leaving the dots only pauses the reports, and they go on when the pointer returns.
    if (!touching || !acceptsInput() || !getDotArea().contains(event.getPosition())) return;
    touch(event.getPosition());
    notifyValueChanged();
}

void zuxi_lcd::mouseUp(const juce::MouseEvent& event) {
    // A press that was taken is ended wherever the pointer is, even if input is no longer
    // accepted, so each begun gesture gets its end.
    if (!std::exchange(touching, false)) return;
    touch(event.getPosition());
    notifyGestureEnd();
}
