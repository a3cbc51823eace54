/*
 * Stands in for the application around a single block editor. The shell passes bound controls on
 * to a real engine, and the owner carries out the editor's requests as engine edits, each between
 * the start and the commit or cancel of a step in the shell's undo history. The fixture puts
 * blocks into the engine, opens an editor on one and acts on its widgets. Its actions end by
 * settling, which may replace the editor, so widgets held from before must be looked up again. The
 * tidiness check measures what each widget draws, then reads the log and so empties it.
 */
#include "block_editor_rig.h"

#include "kiv_files.h"
#include "kiv_log.h"
#include "mult/zuxveditor_blk_mults.h"
#include "support/gallery.h"
#include "support/shown_words.h"

namespace {

// Where a widget draws: for a label its text alone, without the room above and below the letters.
juce::Rectangle<float> inkOf(const zux& widget) {
    const auto bounds = widget.getComponentBounds().toJuce().toFloat();
    const auto* label = dynamic_cast<const juce::Label*>(&widget);
    if (!label) {
        zuxPropValue frame = 1.0;
        if (widget.getKind() == kZuxBox) const_cast<zux&>(widget).getProperty(kZuxPropFrameWidth, frame);
        // Counts as a line along its longer side, one pixel thick, whatever room its bounds take.
        if (widget.getKind() == kZuxDrawObject)
            return bounds.getWidth() > bounds.getHeight() ? bounds.withHeight(1) : bounds.withWidth(1);
        // A box without a frame, or one taller than a rule, may have other widgets on it. Its
        // empty rectangle overlaps nothing in the checks.
        if (widget.getKind() == kZuxBox && (frame.asInt() == 0 || bounds.getHeight() > 2)) return {};  // no rule
        return bounds.reduced(widget.getKind() == kZuxKnob ? 2 : 0);
    }
    const auto font = label->getFont();
    const float width = std::min(font.getStringWidthFloat(label->getText().trim()), bounds.getWidth());
    // Takes 0.7 of the font's height for the letters and places that where the label's
    // justification puts the text. A font of 20 gives a strip 14 high.
    return label->getJustificationType().appliedToRectangle(juce::Rectangle(width, 0.7f * font.getHeight()), bounds);
}

// JUCE narrows the letters of a label down to this before it cuts the text.
constexpr float kNarrowestText = 0.7f;

// Tells whether the text would be cut even after JUCE has squeezed it. In a label 100 wide, text
// of 140 shrinks to 98 and fits, while text of 150 stops at 105 and is cut.
bool isCutShort(const zux& widget) {
    const auto* label = dynamic_cast<const juce::Label*>(&widget);
    if (label)
        return label->getFont().getStringWidthFloat(label->getText()) * kNarrowestText > float(label->getWidth());
    // A button's or a menu's words keep 2 pixels off each side of the frame.
    const auto* menu = dynamic_cast<const zuxi_menupop*>(&widget);
    // A menu shows its text on a button of its own, so that button is the one to measure.
    const auto* button =
        menu ? &const_cast<zuxi_menupop*>(menu)->getButton() : dynamic_cast<const zuxi_button*>(&widget);
    // Empty captions and those of a single character are not judged.
    if (!button || button->getText().length() < 2) return false;
    const juce::Font font =
        zuxTextStyle{button->getFontRole(), button->getFontHeight(), button->getFontAdjust()}.font(*button);
    return font.getStringWidthFloat(button->getText()) * kNarrowestText > float(button->getWidth() - 4);
}

std::string describe(const zux& widget) {
    return fourCCText(widget.getKind()) + " '" + widget.getText().toStdString() + "' at " +
           widget.getDesignBounds().toJuce().toString().toStdString();
}

}  // namespace

// Reading uses the log up: the file is deleted, so the next call answers just what was written
// since. A test that expects an error must take it before expectTidy looks for errors.
std::string takeLog() {
    const auto file = kivUserDataDir().getChildFile("kiv/quorvelin.log");
    const std::string text = file.loadFileAsString().toStdString();
    if (!text.empty()) file.deleteFile();
    return text;
}

EngineShell::EngineShell() {
    kivLogInit();
    EXPECT_GE(engine.create(0), 0);
    // Points at the shell's own engine. A test may set it to null to play an application without
    // an engine; the destructor goes by the member and not by this pointer.
    bridge = &engine;
    engineInstance = engine.getInstanceIndex();
    history.setHost(*this);
    // Drops what the start of the engine logged, so that a later search of the log finds the
    // test's own messages.
    takeLog();
}

EngineShell::~EngineShell() {
    // The engine goes first, while there is still a log to write to.
    engine.destroy();
    kivLogExit();
}

KivResultCode EngineShell::zuxaAssignedParamChanged(zux& node) {
    // A control bound to something other than the engine is left to the fake shell.
    if (!(node.getAssignFlags() & kZuxAssignEngine)) return FakeShell::zuxaAssignedParamChanged(node);
    const kiv_unredo_control sent{node.getEngineBlockId(), VornPath(node.getEngineParamId()), node.getAssignIndex(),
                                  node.getParamValue()};
    const auto result = engine.dspParamSet(0, sent.engineBlockId, sent.engineParamId, sent.assignIndex, sent.value);
    // Remembers accepted values only; after a refusal the previous one stays.
    if (result >= 0) lastSent = sent;
    return kivLogIfErr(("the engine refused " + describe(node)).c_str(), result);
}

// Closes the step that mxveur_BeginUndoPoint opened. The label is kept apart from the history, so
// undoing a step doesn't shorten the list.
void TestOwner::mxveur_AddUndoPoint(const kiv_unredo_control& control, const juce::String& label) {
    history.commitParamFromControl(control, nullptr);
    labels.push_back(label.toStdString());
}

KivResultCode TestOwner::mxveur_SetParam(FourCC block, VornPath sub, int index, float value) {
    // The history has to see the parameter before the engine changes it, or there would be no old
    // value to go back to. A refused value cancels the step instead of leaving one that does
    // nothing.
    history.beginParam(block, sub, index);
    const auto result = vedEngine(*this).paramSet(block, sub, index, value);
    result < 0 ? history.cancelParam(block, sub, index) : history.commitParam(block, sub, index);
    return result;
}

// Here every other edit records the whole kit.
KivResultCode TestOwner::mxveur_SetBlockProp(FourCC block, VornPath sub, FourCC property, int32_t word,
                                             const void* data, const juce::String& label) {
    // Refuses before the history is touched, so no step is left open.
    if (refusesEdits) return KIV_ERR_INVALID_PARAM;
    history.beginKit();
    const auto result = vedEngine(*this).propSet(block, sub, property, word, data);
    result < 0 ? history.cancelKit() : history.commitKit(nullptr);
    // A refused edit adds no label, so tests can read the labels as the list of edits that took
    // effect.
    if (result >= 0) labels.push_back(label.toStdString());
    return result;
}

KivResultCode TestOwner::mxveur_ChangeBlockType(FourCC block, VornPath sub, FourCC type, const juce::String& label) {
    return mxveur_SetBlockProp(block, sub, kVornPropID_ObjID, int32_t(type), nullptr, label);
}

KivResultCode TestOwner::mxveur_SetBlockBypass(FourCC block, VornPath sub, bool on, const juce::String& label) {
    return mxveur_SetBlockProp(block, sub, kVornPropID_Bypass, on, nullptr, label);
}

KivResultCode TestOwner::mxveur_AddSubBlock(FourCC block, VornPath sub, FourCC type, const juce::String& label) {
    // The word of -1 puts the new block after its siblings, and the type travels through the data
    // pointer.
    return mxveur_SetBlockProp(block, sub, kVornPropID_GroupAdd, -1, &type, label);
}

KivResultCode TestOwner::mxveur_DelSubBlock(FourCC block, VornPath sub, int child, const juce::String& label) {
    return mxveur_SetBlockProp(block, sub, kVornPropID_GroupDelete, child, nullptr, label);
}

BlockEditorTest::BlockEditorTest() {
    owner.createWithBounds(app.designBounds);
    owner.activate();
    app.mainComponent.addAndMakeVisible(owner);
}

std::optional<VornBlockAddress> BlockEditorTest::install(FourCC slot, FourCC type) {
    const auto setType = [&](FourCC top) {
        // A block that already has the type is left alone, so its parameters and children stay as
        // they are.
        return engine().blockType(slot, 0) == top || engine().propSet(slot, 0, kVornPropID_ObjID, int32_t(top)) >= 0;
    };
    if (setType(type)) return VornBlockAddress{slot};
    // A route can't be the slot's own block here; it has to be a child, so the slot is first made
    // a container of routes.
    if (type == kVornType_Route1x1 || type == kVornType_Route1xN) setType(kVornType_Routes);
    // The paths of a slot's direct children are simply 1, 2, 3 and so on, which lets the loop
    // count through them.
    for (VornPath child = 1; child <= VornPath(engine().childCount(slot, 0)); ++child)
        if (engine().blockType(slot, child) == type) return VornBlockAddress{slot, child};
    return append({slot}, type);
}

std::optional<VornBlockAddress> BlockEditorTest::append(VornBlockAddress container, FourCC type) {
    const auto [slot, path] = container;
    const auto types = engine().addableTypes(slot, path);
    // Asks the engine's own list first, so a type that the container doesn't take gives an empty
    // answer without an attempt to add it.
    if (std::ranges::count(types, int32_t(type), &zuxListItemRecord::id) == 0) return {};
    if (engine().propSet(slot, path, kVornPropID_GroupAdd, -1, &type) < 0) return {};
    // The new child is the last one, so the count after adding is its number. The second child of
    // container 0x01 gets the path 0x0201.
    return VornBlockAddress{slot, vornChildPath(path, engine().childCount(slot, path))};
}

zuxveditor_blk* BlockEditorTest::open(VornBlockAddress block, FourCC context) {
    // Noted before anything can fail, so reopen tries the same address again even when no editor
    // was made.
    shown = block;
    shownContext = context;
    owner.removeAllChildren();
    auto made = zuxvedit_CreateBlockEditor(block.slot, block.path, context, owner);
    if (!made) return editor = nullptr;
    // The height of 1 is just a start; the layout sets the real one.
    made->createWithBounds({0, 0, context == kVedCentre ? kCentreWidth : kSideWidth, 1});
    return editor = &owner.addChild(std::move(made));
}

Events BlockEditorTest::settle() {
    // Rebuilds and their requests arrive as messages, so the requests can't be judged before these
    // have run.
    drainMessages();
    if (!owner.requests.empty()) reopen();
    // Taken after the reopening, so anything requested during it is answered now and not left over
    // for the next call.
    return std::exchange(owner.requests, {});
}

zux* BlockEditorTest::controlOf(int index, std::optional<VornBlockAddress> block) const {
    // Without an address the editor's own block is meant, so an editor must be open.
    const auto [slot, path] = block.value_or(VornBlockAddress{editor->ve_getBlock(), editor->ve_getSub()});
    for (const auto& row : editor->ve_getRows())
        if (row.block == slot && row.sub == path && row.index == index) return row.control;
    return nullptr;
}

Events BlockEditorTest::click(zux& widget) {
    mouse.click(*widget.getComponent());
    return settle();
}

Events BlockEditorTest::choose(zux& widget, const std::function<bool(const zux_listitem&)>& wanted) {
    auto& menu = dynamic_cast<zuxi_menupop&>(widget);
    // Opens the gesture as a user does by opening the menu; onMenuResult below completes it.
    menu.notifyGestureBegin();
    if (int32_t unused = 0; menu.getItemCount() == 0) menu.getTarget()->onChildQuery(menu, kZuxQueryMenuItems, &unused);
    int flat = 0;
    while (menu.getItemAt(flat) && !wanted(*menu.getItemAt(flat))) ++flat;
    EXPECT_NE(menu.getItemAt(flat), nullptr) << "no such item in " << describe(menu);
    // Results count from 1, because 0 stands for a menu that was dismissed. The item at position 0
    // is thus sent as 1.
    menu.onMenuResult(flat + 1);
    return settle();
}

Events BlockEditorTest::chooseId(zux& menu, int32_t itemId) {
    return choose(menu, [&](const zux_listitem& item) { return item.getId() == itemId; });
}

Events BlockEditorTest::chooseText(zux& menu, const juce::String& text) {
    return choose(menu, [&](const zux_listitem& item) { return item.getText() == text; });
}

void BlockEditorTest::expectTidy() {
    std::vector<juce::Rectangle<float>> inks;
    editor->forEachChild([&](zux& widget) {
        const auto ink = inkOf(widget);
        EXPECT_TRUE(editor->getLocalBounds().toFloat().contains(ink)) << describe(widget) << " leaves the editor";
        EXPECT_FALSE(isCutShort(widget) && !isGeneric()) << describe(widget) << " is cut short";
        for (size_t i = 0; i < inks.size(); ++i) {
            const auto shared = ink.getIntersection(inks[i]);
            // Neighbours may share a sliver: up to one pixel across, or half a pixel in height. A
            // shared area of 5 by 0.5 passes, one of 2 by 1 doesn't.
            EXPECT_TRUE(shared.getWidth() <= 1 || shared.getHeight() <= 0.5f)
                << describe(widget) << " overlaps " << describe(*editor->getChildAt(int(i)));
        }
        // Added after the comparison, so a widget is never held against itself. Empty inks are
        // added too, which keeps position i in the list equal to child i.
        inks.push_back(ink);
    });
    // A container's wires run between its boxes, hidden by no widget.
    if (const auto* container = dynamic_cast<const zuxveditor_blk_mults*>(editor)) {
        // Wire points are in design units while the inks are in screen units, so the wires are
        // scaled before the two are compared.
        const auto [scaleX, scaleY] = editor->getUIScale();
        const auto scale = juce::AffineTransform::scale(scaleX, scaleY);
        for (const auto& wire : container->ve_getWires())
            for (size_t i = 1; i < wire.points.size(); ++i) {
                // A straight stretch has no width or no height, and such a rectangle intersects
                // nothing. Half a pixel on each side gives it an area.
                const auto stretch = juce::Rectangle(wire.points[i - 1].toFloat(), wire.points[i].toFloat())
                                         .transformedBy(scale)
                                         .expanded(0.5f);
                EXPECT_TRUE(editor->getLocalBounds().toFloat().contains(stretch)) << "a wire leaves the editor";
                for (size_t j = 0; j < inks.size(); ++j)
                    EXPECT_FALSE(inks[j].reduced(2).intersects(stretch))
                        << "a wire runs under " << describe(*editor->getChildAt(int(j)));
            }
    }
    EXPECT_THAT(internalWordingIn(*editor), testing::IsEmpty());
    EXPECT_THAT(takeLog(), testing::Not(testing::HasSubstr("KIVERR")));
}

void BlockEditorTest::savePicture(const juce::String& name) {
    // An asterisk isn't allowed in a Windows file name.
    saveToGallery(*editor, "editors/" + name.removeCharacters("*"));
}
