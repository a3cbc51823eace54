// A library with an engine behind it, and factory content made by that engine.
#pragma once

#include "archives.h"
#include "axio.h"
#include "kivqir/kivqir_db.h"
#include "params/system.h"
#include "undo/kiv_unredo.h"
#include "vorn.h"

// Stands for the application. Its "sound" is a number from 1 to 64, kept in a parameter that every kit has.
struct TestApp : kivqir_host, kiv_unredo_host {
    TestApp() { bridge.create(0); }
    virtual ~TestApp() = default;

    // With connected off, the library finds no engine while everything else goes on working.
    axio* zuxaGetAxio() override { return connected ? &bridge : nullptr; }
    int zuxaGetCurPart() const override { return 0; }
    void zuxaApplyPatchParams() override { ++applied; }
    void zuxaShowLibraryMsg(FourCC, int argument) override { shown.push_back(argument); }

    float param(FourCC slot, int index) {
        float value = -1;
        bridge.dspParamGet(0, slot, 0, index, value, nullptr);
        return value;
    }

    int sound() { return int(param(kVornSlot_Patch, patchblock::kVoices)); }
    void setSound(int number) { bridge.dspParamSet(0, kVornSlot_Patch, 0, patchblock::kVoices, float(number)); }

    juce::MemoryBlock buffer(FourCC property) {
        std::vector<std::byte> bytes;
        VornSyn_SaveBuffer(bridge.getInstanceIndex(), 0, kVornSlot_System, 0, property, bytes);
        return {bytes.data(), bytes.size()};
    }

    // Borrows the engine: the former sound is put back, so making a kit leaves no trace in it.
    juce::MemoryBlock rawKit(int number) {
        const int before = sound();
        setSound(number);
        auto kit = buffer(kVornPropID_KitBuffer);
        setSound(before);
        return kit;
    }

    // Passes the raw kit through kiv_patch, which gives it a name of its own and wraps it in a ZIP
    // archive.
    juce::MemoryBlock kitFile(int number, const juce::String& name) {
        kiv_patch patch;
        patch.loadData(rawKit(number));
        patch.setName(name);
        juce::MemoryBlock file;
        patch.saveKitZip(file);
        return file;
    }

    axio bridge;
    bool connected = true;
    // Atomic because the library calls back on whichever thread selects a preset. The plain vector
    // below has no such guard.
    std::atomic<int> applied = 0;
    std::vector<int> shown;
};

struct TestContent {
    // The spans point into this object's blocks, so the blocks must neither change nor go away
    // while the view is in use.
    kivqir_content view() const {
        kivqir_content content{.traks = spanOf(traks), .versionNumber = 1, .resourceBuildNumber = build};
        std::ranges::transform(banks, content.banks.begin(), spanOf);
        return content;
    }

    // In the order of kQirFactoryBanks; a block left empty stands for a bank without content.
    std::array<juce::MemoryBlock, kQirFactoryBanks.size()> banks;
    juce::MemoryBlock traks;
    int build = 1;
};

// One run of the program.
struct TestInstance : TestApp {
    explicit TestInstance(const TestContent& content, int busyTimeout = 20'000) : library(content.view()) {
        // Set before the start, so that work on the database during kivqir_init is already under
        // this limit.
        library.setBusyTimeout(busyTimeout);
        library.kivqir_init(*this);
    }
    // Runs before any member or base is destroyed, so the library is shut down while its host and
    // the engine are still whole.
    ~TestInstance() override { library.kivqir_un_init(); }

    KivResultCode saveAs(const juce::String& name, int number) {
        setSound(number);
        return library.saveCurrentAsNew(name);
    }

    std::vector<juce::String> names() {
        std::vector<juce::String> list;
        for (int i = 0; i < library.getNumPresets(); ++i) list.push_back(library.getPresetAt(i).name);
        return list;
    }

    // Goes through the list as currently filtered, so a preset hidden by the search cannot be
    // selected. A missing name gives the index one past the end.
    KivResultCode select(const juce::String& name) {
        const auto list = names();
        return library.selectPresetAt(int(std::ranges::find(list, name) - list.begin()));
    }

    // Loads each listed preset; one that fails has its result code for a sound.
    std::multimap<juce::String, int> sounds() {
        std::multimap<juce::String, int> all;
        for (int i = 0; i < library.getNumPresets(); ++i) {
            const auto result = library.selectPresetAt(i);
            // Error codes lie below KIV_OK. KIV_OK_ALREADY_OPEN does not, so such a preset still
            // reports its sound.
            all.emplace(library.getPresetAt(i).name, result < KIV_OK ? result : sound());
        }
        return all;
    }

    kivqir_db library;
};
