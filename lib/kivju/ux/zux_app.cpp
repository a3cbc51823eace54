// The application object's life, geometry, timers and messages. Its parameters are in zux_app_params.cpp.

#include "zux_app.h"

#include "dlg/zuxdlg_standard.h"
#include "dlg/zuxdlgman.h"
#include "kiv_diag.h"
#include "kiv_language.h"
#include "kiv_log.h"
#include "kiv_theme.h"
#include "kivqir/kivqir_db.h"
#include "zux_frametimer.h"

namespace {

constexpr int kDefaultEventMode = 1;

// 80 ms is both the fast timer's period when it does the ticking itself and the gap that onFrame
// hands to isDue when the display's frames do it.
constexpr int kFastMs = 80;
// How often the fast timer looks whether the frames still come, while they time the fast tick, and how long they may
// stay away. A window that goes without telling its components (a peer deleted under them) leaves the fast tick
// without a clock for at most the sum.
constexpr int kFrameWatchMs = 500, kFramesGoneMs = 100;

// zuxaSysCreate starts and zuxaSysDestroy stops whatever is in this table, so a timer added here
// gets both. The fast one does not keep its interval: once frames arrive it goes between 80 and
// 500 ms.
constexpr struct {
    zux_app::TimerId id;
    int milliseconds;
} kTimers[] = {{zux_app::kFastTimer, kFastMs}, {zux_app::kSecondTimer, 1000}, {zux_app::kSlowTimer, 10'000}};

#if JUCE_WINDOWS
constexpr const char* kSystemName = "Windows";
#else
constexpr const char* kSystemName = "Linux";
#endif

const char* prefPrefixOf(zuxUIKind uiKind) {
    return uiKind == kZuxUIPlugin ? kPrefPrefixPlugin : kPrefPrefixStandalone;
}

// A null processor counts as an undefined wrapper and so gets the general name "Plugin".
const char* wrapperName(const juce::AudioProcessor* processor) {
    switch (processor ? processor->wrapperType : juce::AudioProcessor::wrapperType_Undefined) {
        case juce::AudioProcessor::wrapperType_VST: return "VST";
        case juce::AudioProcessor::wrapperType_VST3: return "VST3";
        case juce::AudioProcessor::wrapperType_AudioUnit: return "AudioUnit";
        case juce::AudioProcessor::wrapperType_AudioUnitv3: return "AudioUnit3";
        case juce::AudioProcessor::wrapperType_AAX: return "AAX";
        default: return "Plugin";
    }
}

// Walks the tree depth first, a parent before its children. The links are weak because the caller
// runs code on one node after another, and that code may delete a node still waiting in the list.
void collectNodes(juce::Component& component, std::vector<zuxWeak>& nodes) {
    if (auto* node = dynamic_cast<zux*>(&component)) nodes.emplace_back(node);
    for (auto* child : component.getChildren()) collectNodes(*child, nodes);
}

}  // namespace

// Life

zux_app::zux_app(zuxAppBuild build, zuxParamTables tables) : uiKind(build.uiKind), paramTables(tables) {
    sysInfo.buildNumber = build.buildNumber;
    sysInfo.isEffect = build.isEffect;
    // The preferences open here, not in zuxaSysCreate, and close in the destructor, so they
    // outlast every create and destroy between the two.
    kivPrefsInit(prefPrefixOf(uiKind));
    history.setHost(*this);
}

zux_app::~zux_app() {
    jassert(!fAxio);  // zuxaSysDestroy needs the subclass
    kivPrefsExit();
}

void zux_app::zuxaSysCreate(int instanceNumber, juce::AudioProcessor* processor, AxioSetup layers,
                            const kivqir_content& content) {
    // The bridge doubles as the sign that the system exists: a second call does nothing until
    // zuxaSysDestroy has reset it.
    if (fAxio) return;
    KivLogTimeCapture timing("zuxaSysCreate");
    // Has to be set before zuxaInitSysInfo, which names the wrapper after it, and before
    // zuxaCreateCustomParams, which lets it decide who owns the adapters.
    hostProcessor = processor;
    kivDiagInit();
    kivLangInit();
    kivFontInit();
    kivThemeInit();
    // Noted at the start, so that followLanguageAndTheme sends a message only if another instance
    // has changed one of them since.
    shownLanguage = kivLangCurrentCode();
    shownTheme = kivThemeCurrentName();
    zuxaInitSysInfo();
    defEventMode = kivPrefsGetInt(kPrefVoiceMode, kDefaultEventMode);
    logBanner();
    timing.step("preInits");

    layers.prefPrefix = prefPrefixOf(uiKind);
    fAxio = std::make_unique<axio>();
    fAxio->create(instanceNumber, std::move(layers));
    timing.step("audiosystem");
    kivDiagSetEngine(fAxio->getInstanceIndex());

    library = std::make_unique<kivqir_db>(content);
    if (uiKind == kZuxUIPlugin) library->startWithFactoryDefault();
    library->kivqir_init(*this);
    timing.step("patchDB");

    // The adapters read their first values from the library or the bridge while they are
    // constructed, without a null check, so both must exist by now.
    zuxaCreateCustomParams();
    zuxaCreateLonerParams();
    zuxaApplyPatchParams();  // the stored preset was loaded before there were any
    zuxaOnParamsSettled();
    timing.step("params");

    zuxaOnSystemUI();
    timing.step("systemUI");
    // The design size is set only by zuxaInitMainView, and zuxaOnSystemUI above is the last hook
    // in which a subclass can call it before the size is used here.
    dialogs = std::make_unique<zuxdlgman>();
    dialogs->setSize(designBounds.w, designBounds.h);
    timing.step("systemUI2");

    fAxio->startDevices();
    timing.step("audioStart");
    // Ticks begin last, when all that they touch exists: parameters, dialogs and bridge. Without a
    // main component followFrames attaches nothing, and the 80 ms timer goes on doing the fast
    // ticks.
    for (const auto& timer : kTimers) startTimer(timer.id, timer.milliseconds);
    followFrames(true);
}

void zux_app::zuxaSysDestroy() {
    if (!fAxio) return;
    KivLogTimeCapture timing("zuxaSysDestroy");
    kivDiagSetEngine(-1);
    fAxio->stopDevices();
    // With the fast timer stopped its interval no longer equals the watch interval, so
    // followFrames(false) below does not start it again.
    for (const auto& timer : kTimers) stopTimer(timer.id);
    followFrames(false);
    timing.step("shutdown");
    zuxaOnDestroy();
    timing.step("destroy");

    // Before the parameters: a dialog's widget may have a host gesture to end.
    dialogs.reset();
    mainComponent = nullptr;
    // Not before the dialogs are gone: zuxaAutoParam_EndGesture does nothing without a processor,
    // and a gesture still open would never be ended for the host.
    hostProcessor = nullptr;
    // These rows hold plain pointers, so they go before the adapters. Adapters that the processor
    // took live on with it and may still be called, which is why sendCurValToDest copes with a
    // missing library.
    hostParams.clear();
    ownedAdapters.clear();
    lonerParams.clear();
    history.clear();

    // The reverse of the creation: the library is closed while the bridge still exists.
    library->kivqir_un_init();
    library.reset();
    timing.step("shutdownDB");
    fAxio->destroy();
    fAxio.reset();
    timing.step("shutdownAudio");

    kivThemeExit();
    kivFontExit();
    kivLangExit();
    kivDiagExit();
}

void zux_app::zuxaCreateViews() {
    // Must come first, since both notices at the end hold back while the ticks are paused.
    // Language and theme follow before the subclass builds its views, so the views start from the
    // current ones.
    ticksPaused = false;
    followLanguageAndTheme();
    zuxaOnCreateViews();
    tellOfRepairedLibrary();
    zuxaTellOfRefusedSounds();
}

// The start found the database damaged and rebuilt it; a library that waited for the database may do so later.
void zux_app::tellOfRepairedLibrary() {
    // The library is asked last, so without a window the notice is not taken from it and can still
    // be shown by a later call.
    if (!library || !mainComponent || ticksPaused || !library->takeRebuildNotice()) return;
    zuxdlg_alert_new(*this, KIV_OK, kivLangTranslateOr("KEYMSG_LibraryRebuiltTitle", 0, "Preset library repaired"),
                     kivLangTranslateOr("KEYMSG_LibraryRebuilt", 0,
                                        "The preset library was damaged, and has been rebuilt from your preset "
                                        "files. Your presets are kept; the tags you gave them are not."));
}

// A kit, a patch or a state loaded without some of its sounds: the log has each as it is taken, and the window names
// them, with why the first was refused.
void zux_app::zuxaTellOfRefusedSounds() {
    // The refused sounds are fetched even when there is no window, and wait in untoldSounds until
    // zuxaCreateViews calls again. Beyond kVornMaxRefusedSounds any further ones are dropped from
    // the message.
    if (fAxio)
        for (VornRefusedSound& sound : fAxio->takeRefusedSounds())
            if (untoldSounds.size() < size_t(kVornMaxRefusedSounds)) untoldSounds.push_back(std::move(sound));
    if (untoldSounds.empty() || !mainComponent || ticksPaused) return;
    juce::StringArray names;
    // Only the file name is shown, each once: a/kick.wav and b/kick.wav make a single line.
    for (const VornRefusedSound& sound : untoldSounds)
        names.addIfNotAlreadyThere(juce::File(juce::String::fromUTF8(sound.path.c_str())).getFileName());
    // Copied out before the list is cleared, since front() refers into it. Clearing before the
    // alert means that a call made while it opens finds nothing left to tell.
    const KivResultCode first = untoldSounds.front().code;
    untoldSounds.clear();
    zuxdlg_alert_new(*this, first, kivLangTranslateOr("KEYMSG_SoundsLeftOutTitle", 0, "Sounds not loaded"),
                     kivLangTranslateOr("KEYMSG_SoundsLeftOut", 0,
                                        "The preset plays without these sounds, which could not be loaded:") +
                         "\n" + names.joinIntoString("\n"));
}

void zux_app::zuxaRemoveViews() {
    // The dialogs close while the subclass's views still exist. After the pause fastTick goes on
    // draining updates but runs no node's hook.
    zuxaDlgCloseAll();
    zuxaOnRemoveViews();
    ticksPaused = true;
}

void zux_app::zuxaInitSysInfo() {
    sysInfo.systemName = kSystemName;
    sysInfo.platformText = uiKind == kZuxUIPlugin ? wrapperName(hostProcessor) : kSystemName;
}

void zux_app::logBanner() const {
    kivLogSeparator(kLogDots);
    kivLogWriteLine("version " + sysInfo.versionText);
    kivLogPrintf("%s build %d : %s", kSystemName, sysInfo.buildNumber, sysInfo.buildKind.toRawUTF8());
    kivLogWriteLine(sizeof(void*) == 8 ? "64 bit - x64" : "32 bit - x86");
    kivLogWriteLine(uiKind == kZuxUIPlugin ? "Plugin: AU:0 VST:1 AAX:1" : "Standalone App");
    kivLogPrintf("def event mode %d", defEventMode);
    kivLogSeparator(kLogDots);
}

// Geometry

void zux_app::zuxaInitMainView(juce::Component& component, zuxRect bounds) {
    mainComponent = &component;
    designBounds = currentBounds = bounds;
}

void zux_app::zuxaSetBounds(zuxRect bounds) {
    // The design bounds stay as zuxaInitMainView set them; only the current ones move, and the two
    // together give the scale.
    currentBounds = bounds;
    if (mainComponent) mainComponent->setBounds(bounds.toJuce());
    zuxaDlgRelayout();
}

zuxUIScale zux_app::zuxaGetUIScale() const {
    // A design width of 800 shown at 1200 gives 1.5. Before the main view is known the design size
    // may be 0, and the answer is then 0 instead of a division by zero.
    const auto ratio = [](int current, int design) { return design > 0 ? float(current) / float(design) : 0; };
    return {ratio(currentBounds.w, designBounds.w), ratio(currentBounds.h, designBounds.h)};
}

// Timers

bool zux_app::TickList::add(zux& node) {
    // A node already in the list is refused with false, so it is ticked once a round however often
    // it asks.
    if (holds(&node)) return false;
    nodes.push_back(&node);
    return true;
}

void zux_app::TickList::tick(void (zux::*hook)()) {
    // Goes over a copy because a hook may add or remove nodes. Each pointer is looked up in the
    // live list before it is used, so a node removed by an earlier hook is skipped, and one added
    // now waits for the next round. The pointers are plain: a node must be removed before it dies.
    for (zux* node : std::vector(nodes))
        if (holds(node)) (node->*hook)();
}

void zux_app::zuxaRemoveTicks(zux& node) {
    for (TickList* list : {&fastTicks, &secondTicks, &slowTicks}) list->remove(node);
}

// The main window repaints at the display's frames in any case. A fast tick that rides on them wakes nothing more.
void zux_app::followFrames(bool attach) {
    if (mainComponent) {
        mainComponent->removeComponentListener(this);
        if (attach) mainComponent->addComponentListener(this);
    }
    // Assigning an empty attachment ends the frame callbacks of the old one.
    frames = attach && mainComponent ? juce::VBlankAttachment(mainComponent, [this] { onFrame(); })
                                     : juce::VBlankAttachment();
    // With the frames gone the timer must tick by itself again; left at 500 ms it would only
    // notice at its next look. A stopped timer has another interval and stays stopped.
    if (!attach && getTimerInterval(kFastTimer) == kFrameWatchMs) startTimer(kFastTimer, kFastMs);
}

void zux_app::componentParentHierarchyChanged(juce::Component& component) {
    // Out of its window: the timer takes the ticks back at once.
    if (component.getPeer() == nullptr && getTimerInterval(kFastTimer) == kFrameWatchMs)
        startTimer(kFastTimer, kFastMs);
}

void zux_app::onFrame() {
    const juce::uint32 now = juce::Time::getMillisecondCounter();
    lastFrame = now;
    if (!isTimerRunning(kFastTimer)) return;  // whoever stopped the timer stopped the ticks
    // The first frame turns the timer from the one that ticks into the one that watches. The test
    // keeps later frames from restarting it, which would put off its look each time.
    if (getTimerInterval(kFastTimer) != kFrameWatchMs) startTimer(kFastTimer, kFrameWatchMs);
    if (zuxFrameTimer::isDue(lastFastTick, now, kFastMs)) fastTick();
}

void zux_app::fastTick() {
    // Taken before the work, so the time between ticks counts from start to start. The updates are
    // drained even during a pause, because values set by other threads wait there for the message
    // thread.
    lastFastTick = juce::Time::getMillisecondCounter();
    zuxaDrainViewUpdates();
    if (ticksPaused) return;
    followLanguageAndTheme();
    fastTicks.tick(&zux::onFastTick);
}

void zux_app::timerCallback(int timerId) {
    if (timerId == kFastTimer) {
        if (getTimerInterval(kFastTimer) == kFrameWatchMs) {
            // The unsigned subtraction stays right when the millisecond counter wraps: a last
            // frame at 4294967290 and a present time of 10 give 16, which is below 100, so the
            // frames still come.
            if (juce::Time::getMillisecondCounter() - lastFrame < juce::uint32(kFramesGoneMs)) return;
            startTimer(kFastTimer, kFastMs);  // the frames have stopped
        }
        fastTick();
    } else if (timerId == kSecondTimer) {
        // Only the node hooks pause without views. The engine preferences, the dialogs' countdown
        // and the log go on.
        if (!ticksPaused) secondTicks.tick(&zux::onSecondTick);
        if (zuxaGetEngineInstance() >= 0) fAxio->reapplyEnginePrefs();
        if (dialogs) dialogs->countDown();
        kivLogFlush();
    } else if (timerId == kSlowTimer && !ticksPaused) {
        slowTicks.tick(&zux::onSlowTick);
    }
}

void zux_app::zuxaPostViewUpdate(zux& node, uint32_t flags, uint32_t updateBits) {
    viewUpdates.post(node, flags, updateBits);
}

void zux_app::zuxaDrainViewUpdates() {
    // setValue may run on the host's thread and merely marks the widgets stale; here, on the
    // message thread, they get their values.
    for (const HostParam& param : hostParams) param.adapter->updateControls();
    zuxaOnParamsSettled();
    // A false answer from drain means that some update was lost, so every node under the main
    // component is then brought up to date.
    if (viewUpdates.drain() || !mainComponent) return;

    // Nobody knows whose update was lost.
    std::vector<zuxWeak> nodes;
    collectNodes(*mainComponent, nodes);
    for (const zuxWeak& node : nodes)
        if (node != nullptr) node->applyValue(kZuxUpdateValue | kZuxUpdateText | kZuxUpdateRows | kZuxUpdateEnabled);
    mainComponent->repaint();
}

// Messages

KivResultCode zux_app::zuxaSendAppMsg(FourCC message, int argument) {
    // The parameters take the new preset's values before anyone hears of it, so a listener that
    // asks for one gets the new value. Messages through zuxaShowLibraryMsg go straight to
    // dispatch, without this step.
    if (message == kZuxMsgPresets) zuxaApplyPatchParams();
    dispatch(message, argument);
    return KIV_OK;
}

void zux_app::dispatch(FourCC message, int argument) {
    // The application's own state changes first, so the bridge, the dialogs and the subclass, told
    // below in that order, already find the new value when they ask for it.
    switch (message) {
        case kZuxMsgVoiceMode: defEventMode = kivPrefsGetInt(kPrefVoiceMode, kDefaultEventMode); break;
        case kZuxMsgLanguage:
            shownLanguage = kivLangCurrentCode();
            kivLangApplyFontSettings();
            break;
        case kZuxMsgTheme: shownTheme = kivThemeCurrentName(); break;
        case kZuxMsgPart: curPart = argument; break;
        case kZuxMsgPresets:
            showPatchChange(argument);
            tellOfRepairedLibrary();
            zuxaTellOfRefusedSounds();
            break;
        default: break;
    }
    if (fAxio) fAxio->onPrefsChanged(message, argument);
    if (dialogs) dialogs->sendAppMessage(message, argument);
    zuxaOnAppMsg(message, argument);
    if (message == kZuxMsgTheme && mainComponent) mainComponent->repaint();
}

// All instances of a process share both, but only the one in whose settings they were chosen is sent the message.
void zux_app::followLanguageAndTheme() {
    // dispatch notes the new language or theme before it tells anyone, so the next tick finds them
    // equal and the message goes out once for each change.
    if (shownLanguage != kivLangCurrentCode()) dispatch(kZuxMsgLanguage, 0);
    if (shownTheme != kivThemeCurrentName()) dispatch(kZuxMsgTheme, 0);
}

void zux_app::showPatchChange(int change) {
    // The recorded steps belong to the patch that has just been replaced. Other kinds of change
    // keep the history.
    if (change == kQirPatchLoaded) history.clear();
    for (const HostParam& param : hostParams) param.adapter->updateControls();
    zuxaOnParamsSettled();
    if (!hostProcessor || hostParams.empty()) return;
    hostProcessor->updateHostDisplay(
        juce::AudioProcessor::ChangeDetails().withProgramChanged(true).withParameterInfoChanged(true));
    const std::scoped_lock lock(patchParamLock);  // not between another thread's refresh and its report
    for (const HostParam& param : hostParams) param.adapter->reportPatchChange();
}

// Programs and state

int zux_app::zuxaGetNumPrograms() const { return library ? library->getNumPrograms() : 1; }
// A negative answer, no current program, becomes 0, so a host gets a valid index.
int zux_app::zuxaGetCurrentProgram() const { return library ? std::max(library->getCurrentProgram(), 0) : 0; }

void zux_app::zuxaSetCurrentProgram(int program) {
    // An id of 0 stands for no preset, so a missing library and a program without a preset both
    // leave the current one in place.
    if (const auto id = library ? library->getProgramPresetID(program) : 0) library->selectPresetByID(id);
}

juce::String zux_app::zuxaGetProgramName(int program) const {
    if (!library) return "default";
    const auto preset = library->getProgramPreset(program);
    return preset.presetID != 0 ? preset.name : "unknown";
}

KivResultCode zux_app::zuxaSetStateData(const void* data, size_t size) {
    return library ? library->setState(data, size) : KIV_ERR_OBJ_NOT_INITIALIZED2;
}

KivResultCode zux_app::zuxaGetStateData(juce::MemoryBlock& destination) {
    return library ? library->getState(destination) : KIV_ERR_NOT_IMPLEMENTED;
}
