/*
 * Opens the factory archives and carries change notices from the thread that raises them to the
 * host and the listeners. A notice waits in raisedNotices under the lock until the outermost
 * Operation ends, then deliver moves it to postedNotices, which handleAsyncUpdate empties in
 * order, at once on the message thread or later through the async update. kivqir_init has to come
 * first, since notifyApp drops whatever is raised while the library is not initialised.
 */
#include "kivqir/kivqir.h"

#include "kiv_log.h"
#include "kiv_resources.h"
#include "kiv_version.h"

kivqir_content kivqir_content::embedded() {
    kivqir_content content{.traks = kivGetFactoryTraks(),
                           .versionNumber = kKivVersionNumber,
                           .resourceBuildNumber = kKivResourceBuildNumber};
    // Position i here belongs to kQirFactoryBanks[i]; openFactoryBanks pairs them again by that
    // same position.
    std::ranges::transform(kQirFactoryBanks, content.banks.begin(), kivGetFactoryBank);
    return content;
}

KivResultCode kivqir::kivqir_init(kivqir_host& host) {
    const std::lock_guard lock(mutex);
    if (std::exchange(initialised, true)) return KIV_ERR_LIB_ALREADY_INITIALIZED;
    const KivLogTimeCapture timing("kivqir_init");
    app = &host;
    loadFactoryTraks();
    return KIV_OK;
}

// The pattern list survives this, so a later kivqir_init finds it filled and does not read the
// archive again.
KivResultCode kivqir::kivqir_un_init() {
    const std::lock_guard lock(mutex);
    if (!std::exchange(initialised, false)) return KIV_ERR_LIB_NOT_INITIALIZED;
    const KivLogTimeCapture timing("kivqir_un_init");
    noticesEnabled = false;
    postedNotices.clear();
    listeners.clear();
    banks.clear();
    return KIV_OK;
}

// Factory archives

void kivqir::openFactoryBanks() {
    for (size_t i = 0; i < kQirFactoryBanks.size(); ++i) banks[kQirFactoryBanks[i]] = ZipReader(content.banks[i]);
}

const ZipReader* kivqir::getFactoryBankZip(uint32_t bank) const {
    // Higher flag bits are masked off: 0x103 looks up bank 3.
    const auto found = banks.find(bank & kBankFlagsMask);
    return found == banks.end() ? nullptr : &found->second;
}

void kivqir::loadFactoryTraks() {
    if (!traks.empty()) return;
    trakArchive = ZipReader(content.traks);
    // The archive index is taken before the sort, which moves the entries: "b.kivt" at 0 and
    // "A.kivt" at 1 end up as A with index 1, then b with index 0.
    for (const auto& entry : trakArchive.entries())
        traks.push_back({entry.name.upToFirstOccurrenceOf(".kivt", false, false), traks.size()});
    std::ranges::stable_sort(
        traks, [](const TrakEntry& a, const TrakEntry& b) { return a.name.compareIgnoreCase(b.name) < 0; });
}

juce::String kivqir::getFactoryTrakName(int position) const {
    return juce::isPositiveAndBelow(position, traks.size()) ? traks[size_t(position)].name : juce::String();
}

int kivqir::findFactoryTrak(const juce::String& trakName) const {
    const auto found =
        std::ranges::find_if(traks, [&](const TrakEntry& trak) { return trak.name.equalsIgnoreCase(trakName); });
    return found == traks.end() ? -1 : int(found - traks.begin());
}

// Notices

kivqir::Operation::Operation(kivqir& library) : library(library) {
    library.mutex.lock();
    ++library.openOperations;
}

kivqir::Operation::~Operation() {
    std::vector<Notice> notices;
    // A nested operation only lowers the count, say from 2 to 1, and leaves its notices to the
    // outer one.
    if (--library.openOperations == 0) notices.swap(library.raisedNotices);
    library.mutex.unlock();
    if (!notices.empty()) library.deliver(notices);
}

bool kivqir::isOnMessageThread() {
    const auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    return !manager || manager->currentThreadHasLockedMessageManager();
}

bool kivqir::addListener(kivqir_listener& listener) {
    // Asked before the add, because ListenerList ignores a duplicate without saying so.
    const bool isNew = !listeners.contains(&listener);
    listeners.add(&listener);
    return isNew;
}

int kivqir::removeListener(kivqir_listener& listener) {
    const int before = listeners.size();
    listeners.remove(&listener);
    return before - listeners.size();
}

void kivqir::notifyApp(FourCC message, int argument) {
    const Operation operation(*this);
    if (initialised) raisedNotices.push_back({message, argument, true});
}

void kivqir::notifyListeners(FourCC message, int argument) {
    const Operation operation(*this);
    if (noticesEnabled) raisedNotices.push_back({message, argument, false});
}

void kivqir::deliver(const std::vector<Notice>& notices) {
    for (const Notice& notice : notices) {
        // Runs on the raising thread, before this notice is posted; the host still gets the
        // message itself afterwards.
        if (notice.forApp && notice.message == kQirPatchChanged) app->zuxaApplyPatchParams();
        postedNotices.add(notice);
    }
    if (isOnMessageThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

void kivqir::handleAsyncUpdate() {
    // One by one, so that those which a receiver raises stay behind those that are waiting.
    while (!postedNotices.isEmpty()) {
        const Notice notice = postedNotices.removeAndReturn(0);
        if (notice.forApp)
            app->zuxaShowLibraryMsg(notice.message, notice.argument);
        else
            listeners.call(&kivqir_listener::onAppMessage, notice.message, notice.argument);
    }
}
