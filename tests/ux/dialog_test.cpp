// The dialogs and their manager.

#include "ctl/zuxi_box.h"
#include "dlg/zuxdlg_standard.h"
#include "dlg/zuxdlg_view.h"
#include "kiv_strings.h"
#include "support/gallery.h"
#include "ux/fake_shell.h"

namespace {

// Opens dialogs and overlays over a fake app and checks their place, their life and what they
// report. Clicks and keys go to a dialog's children, and the outcome is read from the dialog's
// result and from the events recorded by the view that serves as its target. The manager,
// app.dialogs, keeps the entries, the shade behind the topmost dialog and the countdown to
// deletion; the tests move that countdown by hand, and reset the manager to see what outlives it.
// A closed dialog can still be asked for its result until the countdown has run out.
constexpr FourCC kId = "test"_cc;

// Helpers for the two kinds of ownership. A dialog made by showPlain is handed over and later
// deleted by the manager; an overlay from makeOverlay stays with the test, which shows, closes and
// destroys it.
class Dialog : public UxTest {
protected:
    // Opens the dialog first and then gives it away through present. The reference it returns ends
    // with the dialog, so a test that lets the countdown run out has to hold a zuxWeak instead.
    zuxdlg& showPlain(const zuxdlgFrame& frame = {"title", kZuxButtonsCancelOk},
                      zuxdlgPlacement placement = kZuxPlaceSmall) {
        auto dialog = std::make_unique<zuxdlg>(&view);
        dialog->openPlaced(placement, kZuxDlgView, kId, &view, frame);
        return *zuxdlg::present(std::move(dialog));
    }

    // The overlay is created but not yet visible; the caller has to call showOverlay.
    std::unique_ptr<zuxdlg_overlay> makeOverlay() {
        auto overlay = std::make_unique<zuxdlg_overlay>(&view);
        overlay->open(kId, {30, 40, 100, 50}, &view, std::make_unique<zuxi_box>(&view));
        return overlay;
    }

    // buttonId has to name a child that the dialog really has, as the result of the search is used
    // directly.
    void click(zuxdlg& dialog, FourCC buttonId) { mouse.click(*dialog.findChild(buttonId)->getComponent()); }

    // One countDown stands for one second, so no test has to wait for a real timer.
    void passSeconds(int seconds) {
        while (seconds-- > 0) app.dialogs->countDown();
    }

    // The component that lies right above the shade; null when there is no shade.
    juce::Component* aboveShade() const {
        // In JUCE a later child lies in front of an earlier one, so the next index is the
        // component directly over the shade.
        const auto& shade = app.dialogs->getBackground();
        return shade.isVisible() ? app.dialogs->getChildComponent(app.dialogs->getIndexOfChildComponent(&shade) + 1)
                                 : nullptr;
    }
};

TEST_F(Dialog, IsCentredAndFollowsTheScale) {
    // Every rectangle has its centre at (512, 354). For the small one that is 312 + 400 / 2 and
    // 254 + 200 / 2.
    const std::pair<zuxdlgPlacement, zuxRect> cases[] = {
        {kZuxPlaceSmall, {312, 254, 400, 200}}, {kZuxPlaceMedium, {292, 214, 440, 280}},
        {kZuxPlaceLarge, {100, 100, 824, 508}}, {kZuxPlaceTall, {100, 50, 824, 608}},
        {kZuxPlaceFull, {10, 10, 1004, 688}},
    };
    for (const auto& [placement, rect] : cases) EXPECT_EQ(showPlain({}, placement).getDesignBounds(), rect);
    // The position asked for is dropped in favour of the centre, and a width of 5000 is cut to
    // 1014, which leaves 5 at each side of the 1024 wide window. The height of 400 fits and stays.
    EXPECT_EQ(zuxdlg_view_openObjectDraw(&view, {300, 300, 5000, 400}, &view, nullptr)->getDesignBounds(),
              (zuxRect{5, 154, 1014, 400}));

    auto& dialog = showPlain();
    // The scale changes while the dialog is open, so the checks below show that it follows: 312
    // and 254 become 624 and 508, and the design bounds keep their values.
    app.setScale(2);
    EXPECT_EQ(dialog.getComponentBounds(), (zuxRect{624, 508, 800, 400}));
    EXPECT_EQ(dialog.findChild(kZuxDlgCancel)->getComponentBounds(), (zuxRect{90, 324, 220, 56}));
    EXPECT_EQ(dialog.findChild(kZuxDlgOk)->getDesignBounds().x, 245);
    EXPECT_EQ(app.dialogs->getBackground().getWidth(), 2048);
}

TEST_F(Dialog, ClosesOnItsFrameButtonsOnly) {
    // Two extra buttons with similar ids: the first closes the dialog although it has no result of
    // its own, the second is an ordinary button of the contents.
    constexpr FourCC kOddFrameButton = ":@ox"_cc, kOwnButton = ":@xx"_cc;
    static constexpr zuxViewLayoutRec kExtra[] = {zuxButton(kOddFrameButton, {50, 50, 20, 20}, ""),
                                                  zuxButton(kOwnButton, {80, 50, 20, 20}, "")};
    const std::pair<FourCC, KivResultCode> cases[] = {{kZuxDlgOk, KIV_OK},
                                                      {kZuxDlgCancel, KIV_OK_USER_CANCEL},
                                                      {kZuxDlgCloseBox, KIV_OK_USER_CANCEL},
                                                      {kOddFrameButton, KIV_ERR_NOT_IMPLEMENTED}};
    for (const auto& [button, result] : cases) {
        auto& dialog = showPlain({.buttonSet = kZuxButtonsCancelOk, .layout = kExtra});
        click(dialog, kOwnButton);
        // The ordinary button sends a full click and nothing about closing. The @dws before it
        // comes from opening the dialog.
        EXPECT_EQ(view.takeEvents(), (Events{"@dws", "begin", "changed", "end"}));
        click(dialog, button);
        // The dialog closes while the button reports its change, so @dwc and @dwd follow directly
        // and no end is heard.
        EXPECT_EQ(view.takeEvents(), (Events{"begin", "changed", "@dwc", "@dwd"}));
        EXPECT_EQ(dialog.getResult(), result);
        EXPECT_EQ(dialog.getButtonId(), button);
    }
}

TEST_F(Dialog, ShadeLiesBehindTheTopmostDialogThatWantsIt) {
    auto& first = showPlain();
    const auto overlay = makeOverlay();
    overlay->showOverlay();
    // The overlay was shown last, yet the shade stays under the first dialog, since an overlay
    // does not ask for one.
    EXPECT_EQ(aboveShade(), &first);
    auto& second = showPlain();
    EXPECT_EQ(aboveShade(), &second);
    // The point (5, 5) is far from both dialogs, so what is found there is either the shade or the
    // view beneath.
    EXPECT_EQ(app.mainComponent.getComponentAt(5, 5), &app.dialogs->getBackground()) << "the shade swallows clicks";
    second.close();
    EXPECT_EQ(aboveShade(), &first);
    first.close();
    EXPECT_EQ(aboveShade(), nullptr);
    EXPECT_EQ(app.mainComponent.getComponentAt(5, 5), &view);
    overlay->closeOverlay();
    // With nothing left open the manager takes itself out of the window, where it would otherwise
    // lie over the view.
    EXPECT_EQ(app.dialogs->getParentComponent(), nullptr);
}

TEST_F(Dialog, IsDeletedFiveSecondsAfterItCloses) {
    // Weak pointers, which turn null on deletion and so can be asked after the dialogs are gone.
    const zuxWeak first = &showPlain(), second = &showPlain();
    const auto overlay = makeOverlay();
    // Showing the same overlay again must not add another entry: the count below is 3, two dialogs
    // and one overlay.
    for (int i = 0; i < 3; ++i) {
        overlay->showOverlay();
        overlay->closeOverlay();
    }
    app.zuxaDlgCloseAll();
    EXPECT_EQ(app.dialogs->getEntryCount(), 3);
    passSeconds(4);
    EXPECT_TRUE(first != nullptr && second != nullptr);
    passSeconds(1);
    EXPECT_TRUE(first == nullptr && second == nullptr);
    EXPECT_EQ(app.dialogs->getEntryCount(), 0);
    // The manager forgets the overlay's entry but leaves the object alone, because the test owns
    // it.
    EXPECT_TRUE(overlay->isCreated());
}

TEST_F(Dialog, OutlivesItsTargetAndItsManager) {
    auto target = std::make_unique<RecordingView>(app);
    auto* dialog = zuxdlg_getstrings_openOne(target.get(), "rename", "name", "old", target.get(), kId);
    // The target goes while the dialog is open. The click on OK then has nobody to report to and
    // must not touch the deleted view.
    target.reset();
    click(*dialog, kZuxDlgOk);

    const auto overlay = makeOverlay();
    overlay->showOverlay();
    const zuxWeak leftOpen = &showPlain();
    // Deleting the manager also deletes the dialog it owns. The overlay survives and is taken down
    // afterwards, when it can no longer reach a manager.
    app.dialogs.reset();
    EXPECT_TRUE(leftOpen == nullptr);
    overlay->destroyNode();
    // Without a manager there is no place for a dialog, so the call gives null and callers have to
    // expect that.
    EXPECT_EQ(zuxdlg_alert_new(&view, KIV_OK, "nowhere", "to show"), nullptr);
}

TEST_F(Dialog, MayBeDeletedAtAnyMoment) {
    // Three of the moments are events sent by the overlay. The words open and closed are called
    // out by the test itself, for the times between those events.
    for (const std::string moment : {"@dws", "open", "@dwc", "@dwd", "closed"}) {
        SCOPED_TRACE(moment);
        auto overlay = makeOverlay();
        view.onHeard = [&](const std::string& event) {
            if (event == moment) overlay.reset();
        };
        overlay->showOverlay();
        view.onHeard("open");
        // The overlay may have been deleted while it was being shown, in which case there is
        // nothing to close.
        if (overlay) overlay->closeOverlay();
        view.onHeard("closed");
        // Throws away what was heard so far, so the last check sees only what comes after the
        // deletion, which has to be nothing.
        view.takeEvents();
        // A deleted overlay leaves the manager at once, without the five seconds that a closed
        // dialog is kept.
        EXPECT_EQ(app.dialogs->getEntryCount(), 0);
        EXPECT_EQ(app.dialogs->getParentComponent(), nullptr);
        app.zuxaDlgCloseAll();
        passSeconds(5);
        EXPECT_EQ(view.takeEvents(), Events{});
    }
}

TEST_F(Dialog, TextIsAcceptedByOkAloneAndOnlyOnce) {
    auto* accepted = zuxdlg_getstrings_openPair(&view, "full", "short", &view);
    click(*accepted, kZuxDlgOk);
    // The accepted text is told by @dso before the dialog reports its closing, so the target can
    // read the fields while handling it.
    EXPECT_EQ(view.takeEvents(), (Events{"@dws", "begin", "changed", "@dso", "@dwc", "@dwd"}));

    auto* abandoned = zuxdlg_getstrings_openOne(&view, "rename", "name", "old", &view, kId);
    // Closes the second dialog, which reports @dsc as nobody pressed OK. The first is closed
    // already and stays silent, both here and when it is closed once more.
    app.zuxaDlgCloseAll();
    accepted->close();
    EXPECT_EQ(view.takeEvents(), (Events{"@dws", "@dsc", "@dwc", "@dwd"}));
    EXPECT_EQ(abandoned->getResult(), KIV_OK_USER_CANCEL);
}

TEST_F(Dialog, ReturnAcceptsTheTextAndEscapeCancelsIt) {
    for (const auto& [key, accepted] :
         {std::pair{juce::KeyPress::returnKey, true}, {juce::KeyPress::escapeKey, false}}) {
        for (const int line : {0, 1}) {
            auto* dialog = zuxdlg_getstrings_openPair(&view, "full", "short", &view);
            auto& field = dynamic_cast<juce::TextEditor&>(*dialog->findChild(zuxdlg_getstrings::kFirstFieldId + line));
            field.setText("typed");
            EXPECT_TRUE(field.keyPressed(juce::KeyPress(key)));
            drainMessages();  // the field tells of the key by a message to itself
            EXPECT_FALSE(dialog->isOpen());
            EXPECT_EQ(dialog->getResult(), accepted ? KIV_OK : KIV_OK_USER_CANCEL);
            const auto events = view.takeEvents();
            // Closing without OK reports a cancel too, so Escape could easily be told twice;
            // exactly one is allowed.
            EXPECT_EQ(std::ranges::count(events, accepted ? "@dso" : "@dsc"), 1) << testing::PrintToString(events);
            // What was typed stays readable after Escape as well; only the event and the result
            // tell the target not to use it.
            EXPECT_EQ(dialog->readField(line), "typed");
        }
    }
}

TEST_F(Dialog, TextFieldsGiveWhatWasTyped) {
    auto* dialog = zuxdlg_getstrings_openPair(&view, "full", "short", &view);
    zux* second = dialog->findChild(zuxdlg_getstrings::kFirstFieldId + 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getDesignBounds(), (zuxRect{150, 130, 280, 24}));
    dynamic_cast<juce::TextEditor&>(*second).setText("typed");
    EXPECT_EQ(dialog->readField(0), "full");
    EXPECT_EQ(dialog->readField(1), "typed");
    // The dialog has two fields, and asking for a third gives an empty string.
    EXPECT_EQ(dialog->readField(2), "");
}

TEST_F(Dialog, AlertSaysInWordsWhatAnErrorMeans) {
    const auto shown = [this](KivResultCode code, const juce::String& message) {
        // A missing label turns into a text of its own, so the comparison fails with a clear
        // message instead of a crash.
        const zux* label = zuxdlg_alert_new(&view, code, "caption", message)->findChild(kZuxDlgMessage);
        return label ? label->getText() : "no label";
    };
    EXPECT_EQ(shown(KIV_OK, "fine"), "fine");
    EXPECT_EQ(shown(KIV_ERR_NOT_FOUND, "failed"), "failed\nKIV_ERR_NOT_FOUND\nThe file could not be found.");
    EXPECT_EQ(shown(KIV_ERR_DB_ADD_ITEM_FAILED, "failed"),
              "failed\nKIV_ERR_DB_ADD_ITEM_FAILED\n"
              "The change could not be stored: the disk may be full, or the folder read-only.");
    // A code without a name still gets three lines: the message, the number and a general
    // sentence.
    EXPECT_EQ(shown(-9999, "failed"), "failed\nUnknown Error: -9999\nSomething went wrong.");
    // The limit counts characters and not bytes. Each of the 600 letters takes two bytes in UTF-8,
    // so a cut at 511 bytes would leave about half as many.
    EXPECT_EQ(shown(KIV_OK, juce::String::repeatedString(zuxUtf8("é"), 600)).length(), 511);
}

TEST_F(Dialog, FileChooserReportsLaterAndRemembersTheFolder) {
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory);
    auto* load = zuxdlg_fileio_openLoadKind(&view, "load", &view, kZuxFileKit, kId);
    EXPECT_EQ(view.takeEvents(), Events{"@dws"});
    // choose stands in for the user's answer in the system's file window.
    load->choose(folder.getChildFile("a.kivk"));
    EXPECT_EQ(view.takeEvents(), (Events{"@dfo", "@dwc", "@dwd"}));
    EXPECT_EQ(load->getFile().getFileName(), "a.kivk");

    auto* save = zuxdlg_fileio_openSave(&view, "save", "b.qvln", &view, "*.qvln", kId);
    // The save dialog was given a bare name and starts in the folder that the load dialog was last
    // answered with.
    EXPECT_EQ(save->getStartingFile(), folder.getChildFile("b.qvln"));
    // An empty file means that the user gave up; it is reported by @dft and ends as a cancel.
    save->choose({});
    EXPECT_EQ(view.takeEvents(), (Events{"@dws", "@dft", "@dwc", "@dwd"}));
    EXPECT_EQ(save->getResult(), KIV_OK_USER_CANCEL);

    zuxdlg_fileio_openLoad(&view, "left running", &view, "", kId);
    // The manager goes while a chooser is still waiting. Pumping the messages gives a late answer
    // the chance to arrive, and none may reach the view.
    app.dialogs.reset();
    pumpMessages();
    EXPECT_EQ(view.takeEvents(), Events{"@dws"});
}

TEST_F(Dialog, SuggestedFileNameStaysInTheFolder) {
    // Names with separators, dots, a drive or a leading tilde. JUCE takes some of these as
    // absolute paths on some platforms, so joining them to a folder unchanged could end up
    // somewhere else.
    for (const char* name : {"../../etc/x", "/etc/x", "~/x", "~root", "..\\..\\x", "C:\\x", "a/../../x", "\n../x"}) {
        const zuxdlg_fileio dialog(&view, zuxdlg_fileio::kSave, "", name, "");
        EXPECT_EQ(dialog.getStartingFile().getParentDirectory(), zuxdlg_fileio::lastFolder()) << name;
    }
    // Nothing usable is left of a name made of dots alone, so the dialog starts at the folder
    // itself.
    EXPECT_EQ(zuxdlg_fileio(&view, zuxdlg_fileio::kSave, "", "..", "").getStartingFile(), zuxdlg_fileio::lastFolder());
}

TEST_F(Dialog, HostedViewFillsTheBodyAndHearsOfTheClose) {
    struct Hosted : zux_view {
        using zux_view::zux_view;
        void onCancel() override { ++cancels; }
        int cancels = 0;
    };
    app.uiKind = 3;
    app.setScale(2);
    auto* dialog = zuxdlg_view_open(&view, kZuxPlaceLarge, kId, &view, std::make_unique<Hosted>(&view), "title",
                                    kZuxButtonsDone, true);
    auto& hosted = dynamic_cast<Hosted&>(*dialog->getHosted());
    EXPECT_EQ(hosted.getDesignBounds(), (zuxRect{0, 40, 924, 532}));
    // The design height of 532 at scale 2 gives 1064 pixels.
    EXPECT_EQ(hosted.getHeight(), 1064);
    EXPECT_EQ(hosted.getTarget(), &view);
    click(*dialog, kZuxDlgDone);
    // The dialog is closed already by its Done button, and the second close must not tell the
    // hosted view again.
    dialog->close();
    EXPECT_EQ(hosted.cancels, 1);
}

TEST_F(Dialog, Gallery) {
    forEachLook([this](const juce::String& look, float scale) {
        app.setScale(scale);
        // Closes each dialog once its picture is saved, so open ones do not pile up from one look
        // to the next.
        const auto draw = [&](zuxdlg* dialog, const juce::String& name) {
            saveToGallery(*dialog, name + "-" + look);
            dialog->close();
        };
        draw(zuxdlg_alert_new(&view, KIV_ERR_FILE_OPENFAIL, "Glass Harbour", "Failed to Import Patch "),
             "dialog-alert");
        draw(zuxdlg_getstrings_openPair(&view, "Glass Harbour", "Glass", &view), "dialog-text");
        draw(zuxdlg_getstrings_openOne(&view, "rename block", "new name", "Low Pass Filter 2", &view, kId),
             "dialog-text-one");
        // The box shows where the hosted view goes: between the title and the button row.
        draw(zuxdlg_view_openObjectDraw(&view, {0, 0, 500, 400}, &view, std::make_unique<zuxi_box>(&view)),
             "dialog-view");
    });
}

}  // namespace
