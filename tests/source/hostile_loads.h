// Many hostile sound files, each named by a kit's sound file and by a bank that a kit's sound bank names, and loaded
// as a state, by an import and by a kit change. Each loads or is refused within a bounded rise of memory; the test
// reports what each took.
//
// They run in this process, as its window's messages cannot be carried out in a child of it; a watchdog ends the
// process should one of them never return.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/support/hostile_sounds.h"
#include "kiv_files.h"
#include "kivapp.h"
#include "kivqir/kivqir_db.h"
#include "support/mouse.h"

class HostileLoads {
public:
    static constexpr double kMemoryBoundMB = 64;
    static constexpr auto kHangAfter = std::chrono::seconds(20);

    // Saves the two kits in `app`'s library, with a good sound in `folder` for now.
    HostileLoads(kivapp& app, const juce::File& folder)
        : sound(folder.getChildFile("hostile.wav")), bank(folder.getChildFile("hostile.kivb")) {
        put(hostile::waveOf(2, 16, 100));
        const std::string line = "0 127 60 hostile.wav\n";
        EXPECT_EQ(kivWriteFile(bank, line.data(), line.size()), KIV_OK);
        fileKit = kitNaming(app, kVornType_OscSoundFile, kVornPropID_SoundFile, sound, "Hostile File", fileKitID);
        bankKit = kitNaming(app, kVornType_OscSoundBank, kVornPropID_SoundBank, bank, "Hostile Bank", bankKitID);
    }

    // `restore` hands a state to the program or the plug-in as its host would.
    void runAll(kivapp& app, const std::function<void(const juce::MemoryBlock&)>& restore) {
        kivqir_db& library = *app.zuxaGetPatchDB();
        std::vector<double> times, rises;
        for (const auto& [name, bytes] : hostile::many()) {
            put(bytes);
            std::ofstream("/proc/self/clear_refs") << "5";  // the peak counts from here
            const double residentBefore = statusMB("VmRSS:"), timeBefore = processorMilliseconds();
            const Watchdog watchdog(name);
            restore(fileKit);
            restore(bankKit);
            EXPECT_GE(library.importPresetData(fileKit.getData(), fileKit.getSize(), "f.qvln"), KIV_OK) << name;
            EXPECT_GE(library.importPresetData(bankKit.getData(), bankKit.getSize(), "b.qvln"), KIV_OK) << name;
            EXPECT_GE(library.selectPresetByID(fileKitID), KIV_OK) << name;
            EXPECT_GE(library.selectPresetByID(bankKitID), KIV_OK) << name;
            app.zuxaTellOfRefusedSounds();
            times.push_back(processorMilliseconds() - timeBefore);
            rises.push_back(statusMB("VmHWM:") - residentBefore);
            EXPECT_LT(rises.back(), kMemoryBoundMB) << name;
            app.zuxaDlgCloseAll();
            pumpMessages(1);
        }
        std::ranges::sort(times);
        std::ranges::sort(rises);
        const auto figure = [](const std::vector<double>& sorted, double share) {
            return std::to_string(sorted[size_t(share * double(sorted.size() - 1))]);
        };
        testing::Test::RecordProperty("files", std::to_string(times.size()));
        testing::Test::RecordProperty("processor_ms_median", figure(times, 0.5));
        testing::Test::RecordProperty("processor_ms_highest", figure(times, 1));
        testing::Test::RecordProperty("resident_rise_MB_median", figure(rises, 0.5));
        testing::Test::RecordProperty("resident_rise_MB_highest", figure(rises, 1));
    }

private:
    // Ends the process, naming the file, when the loads of one file have not returned in time.
    class Watchdog {
    public:
        explicit Watchdog(const std::string& name)
            : thread([this, name] {
                  std::unique_lock lock(mutex);
                  if (!done.wait_for(lock, kHangAfter, [this] { return finished; })) {
                      std::fprintf(stderr, "The loads of \"%s\" have not returned\n", name.c_str());
                      std::abort();
                  }
              }) {}
        ~Watchdog() {
            {
                const std::scoped_lock lock(mutex);
                finished = true;
            }
            done.notify_one();
            thread.join();
        }

    private:
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        std::thread thread;
    };

    static double statusMB(const char* field) {
        std::ifstream table("/proc/self/status");
        for (std::string line; std::getline(table, line);)
            if (line.starts_with(field)) return std::stod(line.substr(std::string_view(field).size())) / 1024;
        return 0;
    }

    // Of every thread of the process, which a loaded machine does not stretch.
    static double processorMilliseconds() {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const auto ms = [](const timeval& time) { return double(time.tv_sec) * 1e3 + double(time.tv_usec) / 1e3; };
        return ms(usage.ru_utime) + ms(usage.ru_stime);
    }

    void put(const std::string& bytes) { ASSERT_EQ(kivWriteFile(sound, bytes.data(), bytes.size()), KIV_OK); }

    static juce::MemoryBlock kitNaming(kivapp& app, FourCC type, FourCC property, const juce::File& file,
                                       const juce::String& name, kivqir_db::PresetID& id) {
        axio& bridge = *app.zuxaGetAxio();
        EXPECT_EQ(bridge.dspPropSet(0, kVornSlot_Osc1, 0, kVornPropID_ObjID, int32_t(type)), KIV_OK);
        EXPECT_EQ(bridge.dspPropSet(0, kVornSlot_Osc1, 0, property, 0, file.getFullPathName().toRawUTF8()), KIV_OK);
        kivqir_db& library = *app.zuxaGetPatchDB();
        EXPECT_EQ(library.saveCurrentAsNew(name), KIV_OK);
        id = library.getCurrentPresetID();
        juce::MemoryBlock state;
        EXPECT_EQ(library.getState(state), KIV_OK);
        return state;
    }

    const juce::File sound, bank;
    juce::MemoryBlock fileKit, bankKit;
    kivqir_db::PresetID fileKitID = 0, bankKitID = 0;
};
