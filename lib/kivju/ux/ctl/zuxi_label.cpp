/*
 * Shows a translated line of text with an optional frame. setText only stores the key under a lock
 * and posts an update; applyValue then has showText translate the key and hand it to the JUCE
 * label. Fonts, borders and colours are derived from the text style, the frame and the flags, and
 * are applied again whenever one of these changes.
 */
#include "ctl/zuxi_label.h"

#include "kiv_language.h"

namespace {

// The frame's width, and on the sides two pixels more for text put against one, so that it keeps off the frame
// as centred text does by itself.
void applyBorder(juce::Label& label, int line, juce::Justification justification) {
    // A frame of 1 gives left-aligned text 3 pixels at the sides and centred text 1; without a
    // frame there is no border at all.
    const int side = line > 0 && !justification.testFlags(juce::Justification::horizontallyCentred) ? line + 2 : line;
    label.setBorderSize({line, side, line, side});
}

}  // namespace

zuxi_label::zuxi_label(zuxParent parent, FourCC labelKind) : zuxi_text(parent, labelKind) {
    // Clicks pass through the label itself, while child components can still take them.
    setInterceptsMouseClicks(false, true);
}

void zuxi_label::createFromLayout(const zuxViewLayoutRec& record) {
    // The qualified call matters: a derived label may override setText to read a number from the
    // text.
    zuxi_label::setText(record.getText());  // first, for a bound text replaces it
    zuxi_text::createFromLayout(record);
    frame.width = record.param2;
    textStyle.justification = zuxJustificationOfFlags(record.flagsB);
    // Shows the text at once, without waiting for the posted update.
    showText();
    // Comes last, since it derives colours, font and border from the frame width and justification
    // set above.
    onFlagsChanged();
}

void zuxi_label::createWithBounds(zuxRect rect) {
    zuxi_text::createWithBounds(rect);
    applyColours();
    applyFont();
}

KivResultCode zuxi_label::setProperty(FourCC property, zuxPropValue value) {
    if (property == kZuxPropBackColour) {
        backgroundColour = value.colour;
    } else if (property == kZuxPropControlColour) {
        textColour = value.colour;
        // From now on onFlagsChanged leaves the text colour alone.
        textColourFixed = true;
    } else if (const KivResultCode result = frame.setProperty(*this, property, value); result < 0) {
        // A property that the frame refuses changes nothing here, and its error goes to the
        // caller.
        return result;
    }
    applyColours();
    return KIV_OK;
}

void zuxi_label::onFlagsChanged() {
    if (!textColourFixed) textColour = getColourCurrent();
    // Needs the text colour settled above, for a frame that is not dim copies it.
    frame.colour = hasFlagsA(kZuxLabelDimFrame) ? getColourDim() : textColour;
    applyFont();
    applyColours();
}

// The key is kept rather than its translation, so it can be translated anew.
void zuxi_label::onLanguageChanged() {
    applyFont();
    showText();
}

void zuxi_label::applyValue(uint32_t updateBits) {
    if (updateBits & kZuxUpdateText) showText();
}

void zuxi_label::setText(const juce::String& key) {
    {
        // The lock covers only the copying of the key, here and in showText, so neither thread
        // spins while the other posts or translates.
        const juce::SpinLock::ScopedLockType lock(keyLock);
        textKey = key;
    }
    postValueUpdate(kZuxUpdateText);
}

void zuxi_label::showText() {
    const juce::String key = [this] {
        const juce::SpinLock::ScopedLockType lock(keyLock);
        return textKey;
    }();
    Label::setText(kivLangTranslate(key, textStyle.role), juce::dontSendNotification);
}

void zuxi_label::setAlignment(int alignment) {
    textStyle.justification = zuxJustificationOfAlignment(alignment);
    // Also renews the border, whose side widths depend on the justification.
    applyFont();
}

void zuxi_label::setPressed(bool pressed) {
    zuxi_text::setPressed(pressed);
    applyColours();
}

void zuxi_label::resized() {
    Label::resized();
    applyFont();
}

// The text stays where it was.
void zuxi_label::editorShown(juce::TextEditor* editor) {
    // A TextEditor indents its text by default, which would shift it as the editor opens.
    editor->setIndents(0, 0);
    editor->setJustification(textStyle.justification);
    Label::editorShown(editor);
}

void zuxi_label::applyFont() {
    setFont(textStyle.languageFont(*this));
    setJustificationType(textStyle.justification);
    applyBorder(*this, frame.getPixels(), textStyle.justification);
}

void zuxi_label::applyColours() {
    const juce::Colour outline = isPressed() ? getColourPressed() : frame.colour;
    setColour(backgroundColourId, backgroundColour);
    setColour(textColourId, isPressed() ? getColourPressed() : textColour);
    setColour(outlineColourId, frame.getPixels() > 0 ? outline : juce::Colours::transparentBlack);
    // Repeated here because setProperty can change the frame's width and calls only this method.
    applyBorder(*this, frame.getPixels(), textStyle.justification);

    // The editor copies these as it opens.
    setColour(backgroundWhenEditingColourId, getPopUpMenuBackgroundColour());
    setColour(textWhenEditingColourId, textColour);
    setColour(outlineWhenEditingColourId, frame.colour);
    // Selected text takes the frame's colour, so its background has to contrast with that.
    setColour(juce::TextEditor::highlightColourId, frame.colour.contrasting(0.5f));
    setColour(juce::TextEditor::highlightedTextColourId, frame.colour);
    setColour(juce::CaretComponent::caretColourId, frame.colour);
}
