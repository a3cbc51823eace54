/*
 * Keeps the font, justification and colours of a JUCE text editor in step with the node's text
 * style, frame and state. Every change goes through applyFont or applyColours, which push the
 * stored settings into the editor again.
 */
#include "ctl/zuxi_textedit.h"

#include "kiv_theme.h"

zuxi_textedit::zuxi_textedit(zuxParent parent) : zuxi_text(parent, kZuxTextEdit) {
    setIndents(getLeftIndent(), 0);  // the line is centred vertically
}

void zuxi_textedit::createFromLayout(const zuxViewLayoutRec& record) {
    setText(record.getText());  // first, for a bound text replaces it
    zuxi_text::createFromLayout(record);
    frame.width = record.param2;
    textStyle.justification = zuxJustificationOfFlags(record.flagsB);
    // Comes last, because it hands the frame width and justification stored above to the editor.
    onFlagsChanged();
}

void zuxi_textedit::createWithBounds(zuxRect rect) {
    zuxi_text::createWithBounds(rect);
    applyColours();
}

void zuxi_textedit::applyBounds() {
    zuxi_text::applyBounds();
    applyFont();
}

KivResultCode zuxi_textedit::setProperty(FourCC property, zuxPropValue value) {
    const KivResultCode result = frame.setProperty(*this, property, value);
    applyColours();
    return result;
}

void zuxi_textedit::onFlagsChanged() {
    frame.colour = getColourCurrent();
    applyFont();
    applyColours();
}

void zuxi_textedit::setPressed(bool pressed) {
    zuxi_text::setPressed(pressed);
    applyColours();
}

void zuxi_textedit::focusGained(FocusChangeType cause) {
    // Reverses the highlight pair of applyColours: the frame colour now serves the text and its
    // contrast the ground, until applyColours runs again.
    setColour(highlightColourId, frame.colour.contrasting(0.5f));
    setColour(highlightedTextColourId, frame.colour);
    setColour(juce::CaretComponent::caretColourId, frame.colour);
    TextEditor::focusGained(cause);
}

void zuxi_textedit::applyFont() {
    // Reaches the text already in the field too, which TextEditor::setFont would leave as it was.
    applyFontToAllText(textStyle.languageFont(*this));
    setJustification(textStyle.justification);
}

void zuxi_textedit::applyColours() {
    const juce::Colour outline = isPressed() ? getColourPressed() : frame.colour;
    applyColourToAllText(getColourCurrent());
    // The editor draws its own outline, so a frame without width is hidden by a transparent
    // colour.
    setColour(outlineColourId, frame.getPixels() > 0 ? outline : juce::Colours::transparentBlack);
    setColour(backgroundColourId, kivThemeGetAppDlgShadeBGColor());
    setColour(highlightedTextColourId, frame.colour.contrasting(0.5f));
    setColour(highlightColourId, frame.colour);
    setColour(focusedOutlineColourId, getColourControlOn());
    setColour(shadowColourId, juce::Colours::transparentBlack);
    repaint();
}
