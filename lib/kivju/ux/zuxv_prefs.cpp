/*
 * Fills a scrolling settings page from a layout table and applies what the user changes on it.
 * Building the page creates the controls first and then loads devices, preferences, languages and
 * themes into those that the layout has. A committed menu pick comes back through
 * onChildGestureEnd, which stores it, selects it or hands it to the audio and MIDI bridge, and
 * tells the application where needed. Number controls are read only when the dialog closes with
 * KIV_OK. Constant tables tie control ids to preference keys and bridge calls, so a plain new
 * setting is mostly a new table row.
 */
#include "zuxv_prefs.h"

#include "axio.h"
#include "ctl/zuxi_menupop.h"
#include "kiv_language.h"
#include "kiv_log.h"
#include "kiv_theme.h"

namespace {

using enum zuxv_prefs::Control;

constexpr int kScrollBarThickness = 8;

// The layout

constexpr zuxViewLayoutRec caption(zuxRect rect, std::string_view key) {
    return zuxLabel(kZuxNoId, rect, key).withFlagsB(kZuxTextRight);
}

constexpr zuxViewLayoutRec menu(FourCC id, zuxRect rect) { return zuxRec(kZuxMenu, id, rect).frame(1); }

// clang-format off
constexpr zuxViewLayoutRec kAppLayout[] = {
    caption({25,  70,  170, 32}, "KEYDLG_Language"),                 menu(kLanguage,    {200, 70,  560, 32}),
    caption({25,  120, 170, 32}, "KEYDLG_Theme"),                    menu(kTheme,       {200, 120, 560, 32}),
    caption({25,  170, 170, 32}, "KEYDLG_AudioInput").inPlugin({}),  menu(kAudioInput,  {200, 170, 560, 32}).inPlugin({}),
    caption({25,  210, 170, 32}, "KEYDLG_AudioOutput").inPlugin({}), menu(kAudioOutput, {200, 210, 560, 32}).inPlugin({}),
    caption({25,  260, 170, 32}, "KEYDLG_MidiInput").inPlugin({}),   menu(kMidiInput,   {200, 260, 560, 32}).inPlugin({}),
    caption({435, 310, 139, 32}, "KEYDLG_BufSize"),                  menu(kBufferSize,  {580, 310, 180, 32}),
    caption({25,  310, 170, 32}, "KEYDLG_NumVoices"),
    zuxRec(kZuxValueLabel, kVoices, {200, 310, 180, 32}).range(1, kVornMaxVoices, kPrefDefaultNumVoices).withFlagsB(kZuxTextCentred).frame(1),
};

// Plain preferences

constexpr zuxListItemRecord kBufferSizes[] = {zuxItem(0, "256"), zuxItem(1, "128"), zuxItem(2, "64"), zuxItem(3, "32"), zuxItem(4, "16")};
constexpr zuxListItemRecord kVoiceModes[]  = {zuxItem(0, "KEYDLG_VoiceMode_A"), zuxItem(1, "KEYDLG_VoiceMode_B")};
constexpr zuxListItemRecord kSyncModes[]   = {zuxItem(0, "KEYDLG_ExtSyncInt"), zuxItem(1, "KEYDLG_ExtSyncExt"), zuxItem(2, "KEYDLG_ExtSyncExb")};

// The item id itself is both the stored preference and the message argument. Picking "64" stores 2
// and sends 2, not 64, so whoever reads the preference has to know this order. The ids must run
// from 0 without gaps, because fillPreferences limits a stored value by the number of items.
constexpr struct {
    zuxv_prefs::Control control;
    KivUserPref key;
    ZuxAppMsg message;
    std::span<const zuxListItemRecord> items;  // the first is the default
} kChoices[] = {
    {kBufferSize, kPrefBufferSize, kZuxMsgBufferSize, kBufferSizes},
    {kVoiceMode,  kPrefVoiceMode,  kZuxMsgVoiceMode,  kVoiceModes},
    {kSyncMode,   kPrefSync,       kZuxMsgSyncMode,   kSyncModes},
};

// These controls have no message: their values are loaded with the page and written back in
// onDialogEvent.
constexpr struct {
    zuxv_prefs::Control control;
    KivUserPref key;
    int fallback;
} kNumbers[] = {
    {kParts,          kPrefNumParts,       1},
    {kVoices,         kPrefNumVoices,      kPrefDefaultNumVoices},
    {kDiagBufferSize, kPrefDiagBufferSize, 500},
};
// clang-format on

// Devices

bool isOpen(const KIVAX_AUDIO_DEVICE& device) { return device.current; }
// The audio and MIDI records name this flag differently; the overloads let one template read both.
bool isOpen(const KIVCX_MIDI_DEVICE& device) { return device.open; }

// One of the bridge's lists, with the names under which the failures of its calls are logged.
template <class Entry>
struct BridgeList {
    // Pointers to members let the same loop serve every list, whichever bridge calls it needs.
    zuxv_prefs::Control control;
    KivResultCode (axio::*count)(int&);
    KivResultCode (axio::*get)(int, Entry&);
    const char *countName, *getName, *chooseName;

    // Calls `visit` with the index of each entry that it has added.
    void fill(zuxi_menupop& list, axio& bridge, auto visit) const {
        int size = 0;
        if (failed((bridge.*count)(size), countName)) return;
        for (int i = 0; i < size; ++i) {
            Entry entry;
            // An entry that cannot be read is skipped, but the others keep the bridge's index as
            // their item id. If entry 1 of 3 fails, the menu holds ids 0 and 2, and choose can
            // still pass the id straight back to the bridge.
            if (failed((bridge.*get)(i, entry), getName)) continue;
            list.addItem(i, float(i), true, entry.name);
            visit(i, entry);
        }
    }

    static bool failed(KivResultCode result, const juce::String& call) {
        // Only negative codes are failures. The result goes to the log and not to the user, and
        // callers carry on with what they have.
        if (result < 0) kivLogErr("zuxv_prefs - " + call + " ERR:", result);
        return result < 0;
    }
};

template <class Device>
struct DeviceList : BridgeList<Device> {
    KivResultCode (axio::*open)(FourCC);

    void show(zuxi_menupop& list, axio& bridge) const {
        // Index 0 also means "none found yet". With entries 2 and 3 open the menu shows 2, with
        // none open it shows 0, and an open entry above 0 wins over entry 0.
        int chosen = 0;
        this->fill(list, bridge, [&](int i, const Device& device) {
            if (chosen == 0 && isOpen(device)) chosen = i;
        });
        list.setItemId(chosen);
    }

    void choose(axio& bridge, int index) const {
        // The menu knows only the index while the bridge opens by device id, so the entry is read
        // again to get the id. If that fails, nothing is opened.
        Device device;
        if (!this->failed((bridge.*this->get)(index, device), juce::String("select ") + this->getName))
            this->failed((bridge.*open)(device.id), juce::String("select - ") + this->chooseName);
    }
};

// Systems differ from devices in that the bridge reports and selects the current one by index, so
// no id has to be looked up.
struct SystemList : BridgeList<KIVX_SYSTEM> {
    int (axio::*current)();
    KivResultCode (axio::*select)(int);

    void show(zuxi_menupop& list, axio& bridge) const {
        fill(list, bridge, [](int, const KIVX_SYSTEM&) {});
        list.setItemId((bridge.*current)());
    }

    void choose(axio& bridge, int index) const {
        failed((bridge.*select)(index), juce::String("select - ") + chooseName);
    }
};

// clang-format off
constexpr SystemList kSystemLists[] = {
    {{kAudioSystem, &axio::audioGetNumSystems, &axio::audioGetSystem, "audioGetNumSystems", "audioGetSystem", "audioSetCurSystemIndex"},
     &axio::audioGetCurSystemIndex, &axio::audioSetCurSystemIndex},
    {{kMidiSystem, &axio::midiGetNumSystems, &axio::midiGetSystem, "midiGetNumSystems", "midiGetSystem", "midiSetCurSystemIndex"},
     &axio::midiGetCurSystemIndex, &axio::midiSetCurSystemIndex},
};
// The strings serve only the log. Nothing ties them to the member pointers beside them, so both
// have to be changed together.
constexpr DeviceList<KIVAX_AUDIO_DEVICE> kAudioLists[] = {
    {{kAudioInput, &axio::axio_AudioGetNumInputs, &axio::axio_AudioGetInput, "axio_AudioGetNumInputs", "axio_AudioGetInput", "audioOpenInputDevice"},
     &axio::audioOpenInputDevice},
    {{kAudioOutput, &axio::axio_AudioGetNumOutputs, &axio::axio_AudioGetOutput, "axio_AudioGetNumOutputs", "axio_AudioGetOutput", "audioOpenOutputDevice"},
     &axio::audioOpenOutputDevice},
};
constexpr DeviceList<KIVCX_MIDI_DEVICE> kMidiLists[] = {
    {{kMidiInput, &axio::axio_MidiGetNumInputs, &axio::axio_MidiGetInput, "axio_MidiGetNumInputs", "axio_MidiGetInput", "midiInputOpenDevice"},
     &axio::midiInputOpenDevice},
    {{kMidiOutput, &axio::axio_midiGetNumOutputs, &axio::axio_MidiGetOutput, "axio_midiGetNumOutputs", "axio_MidiGetOutput", "midiOutputOpenDevice"},
     &axio::midiOutputOpenDevice},
};
// clang-format on

void forEachBridgeList(auto visit) {
    // The tables have different element types, so the visitor has to be generic, such as a lambda
    // with an auto parameter.
    for (const auto& list : kSystemLists) visit(list);
    for (const auto& list : kAudioLists) visit(list);
    for (const auto& list : kMidiLists) visit(list);
}

void addGroupHeader(zuxi_menupop& list, KivLang::Group group) {
    switch (group) {
        case KivLang::kGroupReleased: return list.addSeparator();
        case KivLang::kGroupBeta: return list.addHeader("beta");
        case KivLang::kGroupTheme: return list.addHeader("language themes");
    }
}

}  // namespace

void zuxv_prefs::createWithBounds(zuxRect rect) { configure(true, false, rect, kScrollBarThickness); }

void zuxv_prefs::buildContent(zuxViewLayoutTable layout) {
    // The view reports its children's gestures to its target, which is how a pick reaches
    // onChildGestureEnd. Only the height grows to fit the rows, with 12 below the last one.
    // setContent has to come before the fill methods, because they find their menus through
    // getContent.
    auto view = std::make_unique<zux_view>(this);
    view->setTarget(this);
    view->boundsAndCreate(getDesignBounds(), layout);
    view->growToChildren(false, true, 2, 12);
    setContent(std::move(view));
    fillDevices();
    fillPreferences();
    fillLanguages();
    fillThemes();
}

zuxi_menupop* zuxv_prefs::emptiedMenu(Control control) const {
    // Needs the content to be set already. Emptying the menu here lets the fill methods run again
    // without doubling the items.
    auto* list = getContent()->findChild<zuxi_menupop>(control);
    if (list) list->removeAllItems();
    return list;
}

void zuxv_prefs::fillDevices() {
    axio* bridge = getApp().zuxaGetAxio();
    // Without a bridge the menus are left as they are, not emptied.
    if (!bridge) return;
    forEachBridgeList([&](const auto& source) {
        if (auto* list = emptiedMenu(source.control)) source.show(*list, *bridge);
    });
}

void zuxv_prefs::fillPreferences() {
    // A stored value outside the table is pulled to its nearest end: for the five buffer sizes, 9
    // becomes 4 and -1 becomes 0.
    for (const auto& choice : kChoices)
        if (auto* list = emptiedMenu(choice.control))
            list->loadItemTable(
                {choice.items, std::clamp(kivPrefsGetInt(choice.key), 0, int(choice.items.size()) - 1)});
    for (const auto& number : kNumbers)
        getContent()->setChildValueInt(number.control, kivPrefsGetInt(number.key, number.fallback));
}

void zuxv_prefs::fillLanguages() {
    auto* list = emptiedMenu(kLanguage);
    if (!list) return;
    for (int i = 0; i < kivLangCount(); ++i) {
        const KivLang::LangType& language = *kivLangAt(i);
        // A header goes in wherever the group changes from the entry before, so the languages of
        // one group have to be adjacent. Groups A, A, B give one header, before the third entry;
        // the first group gets none.
        if (i > 0 && language.group != kivLangAt(i - 1)->group) addGroupHeader(*list, language.group);
        const auto suffix = language.englishName.isEmpty() ? juce::String() : " (" + language.englishName + ")";
        list->addItem(int32_t(language.fourCC), 0, true, language.name + suffix);
        if (language.code == kivLangCurrentCode()) list->setItemId(int32_t(language.fourCC));
    }
}

void zuxv_prefs::fillThemes() {
    auto* list = emptiedMenu(kTheme);
    if (!list) return;
    for (int i = 0; i < kivThemeCount(); ++i) {
        // The item id is the theme's row, which chooseTheme looks up again with kivThemeAt.
        list->addItem(i, 0, true, kivThemeAt(i)->name);
        if (kivThemeAt(i)->name == kivThemeCurrentName()) list->setItemId(i);
    }
}

void zuxv_prefs::onChildGestureEnd(zux& child, bool committed) {
    if (!committed) return;
    // Id and item are copied first, since fillDevices below empties and refills the very menu that
    // reported the gesture.
    const FourCC control = child.getId();
    const int32_t item = child.getItemId();
    if (control == kLanguage) chooseLanguage(FourCC(item));
    if (control == kTheme) chooseTheme(item);

    for (const auto& choice : kChoices) {
        if (choice.control != control) continue;
        kivPrefsSetInt(choice.key, item);
        getApp().zuxaSendAppMsg(choice.message, item);
    }
    forEachBridgeList([&](const auto& source) {
        if (source.control != control || !getApp().zuxaGetAxio()) return;
        source.choose(*getApp().zuxaGetAxio(), item);
        // All device menus are read anew, so they show what the bridge now reports, even when the
        // choice failed.
        fillDevices();
    });
}

void zuxv_prefs::chooseLanguage(FourCC code) {
    const auto* language = kivLangByFourCC(code);
    // The message goes out only after a real change: an unknown code, the current language or a
    // failed selection sends nothing. chooseTheme follows the same rule.
    if (language && language->code != kivLangCurrentCode() && kivLangSelect(language->code))
        getApp().zuxaSendAppMsg(kZuxMsgLanguage);
}

void zuxv_prefs::chooseTheme(int row) {
    const auto* theme = kivThemeAt(row);
    if (theme && theme->name != kivThemeCurrentName() && kivThemeSelect(theme->name))
        getApp().zuxaSendAppMsg(kZuxMsgTheme);
}

void zuxv_prefs::onDialogEvent(zuxdlg& dialog, FourCC event) {
    if (event != kZuxDlgWillClose) return;
    if (dialog.getResult() == KIV_OK && getContent()) {
        // A number whose control the layout lacks is passed over, which keeps its stored value.
        for (const auto& number : kNumbers)
            if (const zux* control = getContent()->findChild(number.control))
                kivPrefsSetInt(number.key, juce::roundToInt(control->getValue()));
    }
    // This runs whatever the dialog's result, because menu choices were already stored when they
    // were picked.
    kivPrefsFlush();
}

void zuxv_prefsapp::createWithBounds(zuxRect rect) {
    zuxv_prefs::createWithBounds(rect);
    // The content takes its bounds from this node, so the node has to be created first.
    buildContent(kAppLayout);
}

zuxdlg_view* zuxv_prefsapp::openDialog(zuxParent parent, FourCC dialogId) {
    auto view = std::make_unique<zuxv_prefsapp>(parent);
    // The raw pointer is taken beforehand because the order in which the arguments below are
    // evaluated is unspecified, and the move could empty the pointer first. The page is its own
    // dialog's listener and so receives onDialogEvent.
    zux* listener = view.get();
    return zuxdlg_view_open(parent, kZuxPlaceLarge, dialogId, listener, std::move(view), "KEYDLG_SystemSettings",
                            kZuxButtonsDone, false);
}
