// The current patch, and the side of the library that needs no database: transfers to and from the engine,
// the factory archives, and change notices.
#pragma once

#include <juce_events/juce_events.h>

#include "kiv_zip_reader.h"
#include "kivqir/kiv_patch.h"
#include "kivqir/kivqir_host.h"

// Any thread but the audio thread, unless a call says otherwise.
class kivqir : public kiv_patch, private juce::AsyncUpdater {
public:
    // Message thread. `host` must outlive the library.
    virtual KivResultCode kivqir_init(kivqir_host& host);
    virtual KivResultCode kivqir_un_init();

    // The factory note-generator patterns, by name without regard to case. They do not change after kivqir_init.
    int getNumFactoryTraks() const { return int(traks.size()); }
    // Empty outside the list.
    juce::String getFactoryTrakName(int position) const;
    // -1 when there is none.
    int findFactoryTrak(const juce::String& trakName) const;
    // Both leave the note generator switched as `enableAfterwards` says, also when the engine refuses the pattern.
    KivResultCode loadFactoryTrakByName(const juce::String& trakName, bool enableAfterwards);
    KivResultCode kivFactoryTrakToDSP(int position, bool enableAfterwards);

    // Message thread. False when it was listening already.
    bool addListener(kivqir_listener& listener);
    // Message thread. Returns how many were removed.
    int removeListener(kivqir_listener& listener);
    void notifyApp(FourCC message, int argument);
    void notifyListeners(FourCC message, int argument);

    // Loads the patch's kit into the engine, then names both as kivSendCurPatchToDSP does.
    KivResultCode sendPatchToDSP(kiv_patch& patch, const juce::String& newName);
    KivResultCode kivSendDataBlockToDSP(const void* kit, size_t size);
    // Gives the patch and the engine's kit one name: `newName`, or the engine's when that is empty.
    void kivSendCurPatchToDSP(kiv_patch& patch, const juce::String& newName);
    // Reads the engine's kit and its name into the patch.
    KivResultCode kivUpdatePatchFromDSP(kiv_patch& patch);

protected:
    explicit kivqir(const kivqir_content& content) : content(content) {}
    ~kivqir() override { cancelPendingUpdate(); }

    // Holds the library's lock. Notices raised meanwhile go out when the outermost one has let go of it: whoever
    // receives them may call the plug-in host, and that may call the library from another thread.
    class Operation {
    public:
        explicit Operation(kivqir& library);
        ~Operation();
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;

    private:
        kivqir& library;
    };

    static constexpr const char* kUntitled = "Untitled";
    static constexpr uint32_t kBankFlagsMask = 0xFF;  // of a preset's flags; 0 there for a user preset

    // True also for a thread that has locked it, and where there is none.
    static bool isOnMessageThread();

    void openFactoryBanks();
    // By the low byte of a preset's flags; null for what is not an open factory bank.
    const ZipReader* getFactoryBankZip(uint32_t bank) const;

    const kivqir_content content;
    bool noticesEnabled = false;

private:
    struct TrakEntry {
        juce::String name;
        size_t archiveIndex;
    };

    struct Notice {
        FourCC message;
        int argument;
        bool forApp;
    };

    void loadFactoryTraks();
    axio* bridge() const { return app ? app->zuxaGetAxio() : nullptr; }
    void deliver(const std::vector<Notice>& notices);
    void handleAsyncUpdate() override;

    bool initialised = false;
    kivqir_host* app = nullptr;
    std::map<uint32_t, ZipReader> banks;
    ZipReader trakArchive;
    std::vector<TrakEntry> traks;

    int openOperations = 0;
    std::vector<Notice> raisedNotices;                         // wait for the end of the outermost operation
    juce::Array<Notice, juce::CriticalSection> postedNotices;  // wait for the message thread
    juce::ListenerList<kivqir_listener> listeners;
};
