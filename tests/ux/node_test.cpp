// Nodes, views, the viewport and the list model.

#include <thread>

#include "ctl/zuxi_box.h"
#include "ctl/zuxi_button.h"
#include "ux/fake_shell.h"
#include "zux_list.h"
#include "zux_viewport.h"

namespace {

constexpr FourCC kOne = "one_"_cc, kTwo = "two_"_cc;

// Writes down the hooks that reach it.
template <class Base>
struct Probe : Base {
    Probe(zuxParent parent, Events& sharedLog, std::string probeName) : Base(parent), log(sharedLog), name(probeName) {}

    void onFlagsChanged() override { log.push_back(name + " flags"); }
    void onLanguageChanged() override { log.push_back(name + " language"); }
    void onPresetsChanged() override {
        log.push_back(name + " presets");
        // Runs in the middle of a broadcast, which lets a test change the tree while the view is
        // still walking it.
        if (afterPresets) afterPresets();
    }
    void destroyNode() override {
        log.push_back(name + " destroyed");
        Base::destroyNode();
    }
    void onAppMessage(FourCC message, int argument) override {
        // Views stay silent here, so only leaves record the raw message. The base class must still
        // get it, as it is what calls the other hooks and passes the message down. The "this->" is
        // needed because isView() comes from a base that depends on the template argument.
        if (!this->isView()) log.push_back(name + " " + fourCCText(message));
        Base::onAppMessage(message, argument);
    }

    Events& log;
    std::string name;
    std::function<void()> afterPresets;
};

using Node = UxTest;

TEST_F(Node, ScalesItsBoundsByTruncation) {
    auto& box = view.addAt<zuxi_box>({1, 1, 3, 3});
    app.setScale(1.5f);
    view.applyBounds();
    // Position and size are each cut on their own: 1 * 1.5 = 1.5 gives 1, and 3 * 1.5 = 4.5 gives
    // 4.
    EXPECT_EQ(box.getComponentBounds(), (zuxRect{1, 1, 4, 4}));
    box.setDesignBounds({9, 9, 0, 5});
    EXPECT_EQ(box.getComponentBounds(), (zuxRect{1, 1, 4, 4})) << "an empty rectangle is not applied";

    auto& nested = view.addAt<zux_view>({10, 10, 20, 20});
    EXPECT_EQ(nested.getWidth(), 20) << "a view is unscaled until it is activated";
    nested.activate();
    EXPECT_EQ(nested.getWidth(), 30);
}

TEST_F(Node, NeverHasAnEmptyRange) {
    for (const float edge : {0.0f, 2.0f, 256.0f, -4000.0f, 1e20f}) {
        zux node(app);
        node.setRange(edge, edge);
        EXPECT_EQ(node.getMinimum(), edge);
        EXPECT_GT(node.getMaximum(), edge);
        // The gap must suit the size of the edge. Near 256 neighbouring floats lie about 3e-5
        // apart and near 1e20 about 9e12, where a small fixed step would vanish. The limit allows
        // about 7e-5 and 2e13 there.
        EXPECT_NEAR(node.getMaximum(), edge, 2e-5f + std::abs(edge) * 2e-7f);
    }
}

TEST_F(Node, TakesItsColoursFromItsFamily) {
    zux node(app);
    node.setFlagsA(9 << kZuxFamilyShift | kZuxDim2);
    EXPECT_EQ(node.getColourControlOn(), kivThemeGetControlOn(kColourSetD).toJuce());
    EXPECT_EQ(node.getColourCurrent(kColourSetA), kivThemeGetDim2(kColourSetA).toJuce());
    // The pairs sit at the ends of two runs of nine: 0 to 8 run from 1 to 9, and 9 to 17 from 0x11
    // to 0x19. After them 18 gives 0, and 19 gives 1 as style 0 does.
    for (const auto& [style, byte] : {std::pair{0, 1u}, {1, 2u}, {8, 9u}, {9, 0x11u}, {17, 0x19u}, {18, 0u}, {19, 1u}})
        EXPECT_EQ(kivTypeIndexMap(style), byte);
}

TEST_F(Node, EventsClimbThroughViewsButNotToADeletedTarget) {
    // The plain view between the box and the recording one shows that gesture events pass through
    // a view that does not handle them.
    auto& box = view.addAt<zux_view>({0, 0, 9, 9}).addAt<zuxi_box>({0, 0, 9, 9});
    box.notifyGestureBegin();
    box.notifyValueChanged();
    box.notifyValueSet(5);  // stops at the first view
    box.notifyGestureCancel();
    EXPECT_EQ(view.takeEvents(), (Events{"begin", "changed", "cancel"}));

    auto target = std::make_unique<RecordingView>(app);
    box.setTarget(target.get());
    // The box still has its target set when that is destroyed, so sending the event must notice
    // this rather than call a dead object.
    target.reset();
    EXPECT_TRUE(box.notifyGestureEnd());
}

TEST_F(Node, DeletionLeavesNothingBehindInTheApplication) {
    for (const bool destroy : {true, false}) {
        auto& button = add<zuxi_button>(zuxButton(kOne, {0, 0, 40, 20}, "").hostParam(3));
        app.zuxaAddTickFast(button);
        app.zuxaAddTickSlow(button);
        // Sets the value from another thread, so the change reaches the application as a posted
        // update that is still waiting when the button is deleted.
        std::thread([&] { button.setParamValue(1); }).join();
        mouse.press(button);
        // Moves the button to another parameter in mid-gesture: the gesture that began on 3 must
        // still be closed, and neither index may stay attached.
        button.setAssignIndex(4);
        // Makes sure there is something to clean up in each of these places; otherwise the checks
        // after the removal would prove nothing.
        ASSERT_FALSE(app.updates.empty() || app.attached.empty() || app.openGestures == 0);

        view.removeAllChildren(destroy);
        EXPECT_TRUE(app.updates.empty() && app.attached.empty() && app.fastTicks.empty() && app.slowerTicks.empty());
        EXPECT_EQ(app.openGestures, 0);
        // The button that was pressed no longer exists, and letting go must cope with that.
        mouse.release();
    }
}

using View = UxTest;

TEST_F(View, BuildsTheRecordsThatApplyToItsUIKind) {
    static constexpr zuxViewLayoutRec kLayout[] = {
        zuxRec(kZuxListFrame, kOne, {1, 2, 3, 4}).inPlugin({5, 6, 7, 8}),
        zuxRec(kZuxView, kZuxNoId, {0, 0, 9, 9}),
        zuxButton(kTwo, {0, 0, 9, 9}, "x").inPlugin({10, 10, 0, 40}),
    };
    view.createChildren(kLayout);
    // The kZuxView record makes no child in either kind of UI, so the frame and the button remain.
    EXPECT_EQ(view.getChildCount(), 2);
    EXPECT_EQ(view.findChild<zuxi_box>(kOne)->getKind(), kZuxListFrame);
    EXPECT_EQ(view.findChild(kTwo)->getTarget(), &view);

    view.removeAllChildren();
    app.uiKind = kZuxUIPlugin;
    view.createChildren(kLayout);
    // The button's plugin rectangle has no width, which keeps it out of the plugin; the frame is
    // built with its plugin bounds.
    ASSERT_EQ(view.getChildCount(), 1);
    EXPECT_EQ(view.getChildAt(0)->getComponentBounds(), (zuxRect{5, 6, 7, 8}));
}

TEST_F(View, HandlesAllChildrenOfAnId) {
    zux& first = add(zuxRec(kZuxBox, kOne, {0, 0, 9, 9}));
    zux& other = add(zuxRec(kZuxBox, kTwo, {0, 0, 9, 9}));
    add(zuxRec(kZuxBox, kOne, {0, 0, 9, 9}));
    EXPECT_EQ(view.findChild(kOne), &first);
    view.detachChildComponents(kOne);
    // Detaching takes both children with this id off the screen but leaves them in the view's
    // list, from which they can be attached again.
    EXPECT_EQ(view.getNumChildComponents(), 1);
    view.attachChildComponents(kOne);
    EXPECT_TRUE(view.isChildComponentAttached(kOne));
    view.removeChildrenById(kOne);
    EXPECT_EQ(view.getChildCount(), 1);
    EXPECT_EQ(view.getChildAt(0), &other);
    EXPECT_EQ(view.setProperty(kZuxPropRowHeight, 3), KIV_ERR_NO_HANDLER);
}

TEST_F(View, SizesItselfAroundItsChildren) {
    auto& panel = view.addAt<zux_view>({7, 8, 120, 50});
    panel.addAt<zuxi_box>({0, 0, 100, 10});
    panel.addAt<zuxi_box>({40, 10, 100, 10});
    panel.fitToChildren(true, false, 5, 0);
    // The children reach to x = 140, and the margin of 5 makes 145. The height is not asked for
    // and stays 50.
    EXPECT_EQ(panel.getDesignBounds(), (zuxRect{7, 8, 145, 50}));
    panel.growToChildren(true, true, 10, 0);
    // Growing takes the larger of the two sizes: 140 + 10 = 150 beats 145, while the children's
    // bottom at 20 does not beat 50. The position becomes 0, 0 as well.
    EXPECT_EQ(panel.getDesignBounds(), (zuxRect{0, 0, 150, 50}));
    panel.shrinkToChildren(false, true, 0, 2);
    // The children end at y = 20, and the margin of 2 makes 22.
    EXPECT_EQ(panel.getDesignBounds(), (zuxRect{0, 0, 150, 22}));
}

TEST_F(View, BroadcastsReachEachDescendantOnceEvenWhenOneDeletesItsSibling) {
    Events log;
    auto& inner = view.addAt<Probe<zux_view>>({0, 0, 9, 9}, log, "inner");
    auto& leaf = inner.addAt<Probe<zux>>({0, 0, 9, 9}, log, "leaf");
    auto& last = view.addAt<Probe<zux>>({0, 0, 9, 9}, log, "last");
    view.onAppMessage(kZuxMsgTheme, 0);
    view.onAppMessage(kZuxMsgEditorWindow, 1);
    // A parent comes before its children, and a whole branch before the next sibling. The theme
    // message arrives as onFlagsChanged() alone, while the editor-window message reaches the
    // leaves as it is.
    EXPECT_EQ(std::exchange(log, {}), (Events{"inner flags", "leaf flags", "last flags", "leaf :Qw0", "last :Qw0"}));

    // Deletes a sibling the walk has yet to reach; it must then be skipped, so its log shows
    // "destroyed" and no "presets".
    leaf.afterPresets = [&] { view.removeChild(&last); };
    view.onAppMessage(kZuxMsgPresets, 0);
    EXPECT_EQ(log, (Events{"inner presets", "leaf presets", "last destroyed"}));
}

using Viewport = UxTest;

TEST_F(Viewport, ScrollsScalesAndOwnsItsContentOnlyWhenGivenIt) {
    Events log;
    auto& port = view.addChild(std::make_unique<zux_viewport>(&view));
    port.configure(true, false, {0, 0, 100, 100}, 12);
    auto& owned = port.setContent(std::make_unique<Probe<zux_view>>(&view, log, "owned"));
    owned.createWithBounds({0, 0, 88, 300});
    port.activate();
    // The vertical scroll bar takes 12 of the 100 units. Content 300 high in a window of 100 can
    // scroll by 200.
    EXPECT_EQ(port.getMaximumVisibleWidth(), 88);
    port.scrollToBottom();
    EXPECT_EQ(port.getScrollY(), 200);

    app.setScale(2);
    view.applyBounds();
    EXPECT_EQ(owned.getHeight(), 600);
    EXPECT_EQ(port.getViewHeight(), 200);
    EXPECT_EQ(port.getScrollY(), 200) << "a relayout keeps the place";
    view.onAppMessage(kZuxMsgLanguage, 0);

    auto lent = std::make_unique<Probe<zux_view>>(&view, log, "lent");
    // Replaces the owned content, which the viewport destroys; the reference "owned" must not be
    // used from here on. The lent view is only let go by clearContent(), so the log has no "lent
    // destroyed".
    port.setContent(*lent);
    port.clearContent();
    EXPECT_EQ(log, (Events{"owned language", "owned destroyed"}));
    port.setContent(*lent);
    // Deletes the content while the viewport shows it. The viewport must forget it, or the layout
    // below would reach a dead view.
    lent.reset();
    EXPECT_EQ(port.getContent(), nullptr);
    view.applyBounds();
}

// A (A1 (A11), A2), B (B1), with the ids below and values of a tenth of the id.
class List : public UxTest {
protected:
    enum { kA = 10, kB = 20, kA1 = 30, kA2 = 40, kA11 = 50, kB1 = 60 };
    using Changes = std::vector<std::pair<zuxListChange, int32_t>>;

    struct : zux_list {
        using zux_list::zux_list;
        void onListChanged(zuxListChange change, int32_t changedId) override {
            changes.emplace_back(change, changedId);
        }
        Changes changes;
    } list{app};

    List() {
        auto& a = list.addItemRecord(zuxItem(kA, "A", 1));
        list.addItemRecord(zuxItem(kB, "B", 2)).addChildRecord(zuxItem(kB1, "B1", 6));
        // Uses the reference to A after B was added, so items must stay where they are in memory
        // when the list grows.
        a.addChildRecord(zuxItem(kA1, "A1", 3)).addChildRecord(zuxItem(kA11, "A11", 5));
        a.addChildRecord(zuxItem(kA2, "A2", 4));
        // Building the list has reported changes of its own; the tests start from an empty record.
        list.changes.clear();
    }

    std::tuple<float, int32_t, juce::String> selection() const {
        return {list.getValue(), list.getItemId(), list.getText()};
    }
};

TEST_F(List, NumbersChildrenBeforeTheirSubtrees) {
    std::vector<int32_t> ids;
    for (int flat = 0; flat < list.getTotalItemCount(); ++flat) ids.push_back(list.getItemAt(flat)->getId());
    // This is not plain breadth-first order: A's whole subtree, with A11, comes before B1. Each
    // item's children are numbered together, then the subtrees follow one after the other.
    EXPECT_THAT(ids, testing::ElementsAre(kA, kB, kA1, kA2, kA11, kB1));
    EXPECT_EQ(list.getItemAt(6), nullptr);
    EXPECT_EQ(list.getRootItem().getTextAt(-1), "null item\n");
}

TEST_F(List, SelectsByIndexIdAndValue) {
    using Selection = decltype(selection());
    list.setValue(3);
    EXPECT_EQ(selection(), Selection(3, kA2, "A2"));
    EXPECT_EQ(list.getParamValue(), 4);
    list.setItemId(kB1);
    EXPECT_EQ(selection(), Selection(1, kB1, "B1")) << "the value is the top-level row";
    // 5.9 finds the item valued 5, not B1 with 6. The value becomes 0, the row of A, under which
    // A11 lies.
    list.setParamValue(5.9f);
    EXPECT_EQ(selection(), Selection(0, kA11, "A11"));
    list.setParamValue(77);
    // A parameter value that no item has leaves the selection alone.
    EXPECT_EQ(selection(), Selection(0, kA11, "A11"));
    list.setValue(NAN);
    // Not-a-number clears row and id but keeps the text, whereas the unknown id below is kept as
    // given and empties the text.
    EXPECT_EQ(selection(), Selection(-1, 0, "A11"));
    list.setItemId(99);
    EXPECT_EQ(selection(), Selection(-1, 99, ""));
    list.addFlagsB(kZuxFixedCaption);
    EXPECT_EQ(list.selectIdOrFallback(99, kB), kB);
    EXPECT_EQ(list.getText(), "");
}

TEST_F(List, ReachesANestedItemByItsId) {
    list.setItemFlagById(kA11, false);
    EXPECT_FALSE(list.getItemById(kA11)->getFlag());
    EXPECT_TRUE(list.getItemById(kA)->getFlag());
    // Removes A together with everything under it, so the nested id is gone too.
    list.removeItemAt(0);
    EXPECT_FALSE(list.containsId(kA11));
}

TEST_F(List, ReportsChangesUnlessSuspended) {
    // An index past the end is brought back to the end, which is why removing the last item takes
    // away this very one.
    list.insertItemRecord(99, zuxItem(7, "last"));
    list.removeLastItem();
    list.setUpdatesSuspended(true);
    list.addSeparator();
    list.setUpdatesSuspended(false);
    // Resuming a list that is not suspended reports nothing: one kZuxListResumed stands for all
    // that went unreported, here the separator.
    list.setUpdatesSuspended(false);
    list.removeAllItems();
    EXPECT_EQ(
        list.changes,
        (Changes{
            {kZuxListItemInserted, 7}, {kZuxListItemRemoved, 7}, {kZuxListResumed, kZuxNoId}, {kZuxListEmptied, 0}}));
}

TEST_F(List, CutsLongTextsBetweenCharacters) {
    const auto twoByteLetters = juce::String::repeatedString(zuxUtf8("é"), 100);
    // Each of these letters takes two bytes in UTF-8, so the 63 that remain fill 126. The cut has
    // to fall after a whole letter, as half of one would not be valid text.
    EXPECT_EQ(list.addItem(1, 0, true, twoByteLetters).getText(), twoByteLetters.substring(0, 63));
}

}  // namespace
