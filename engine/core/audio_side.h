// The audio side of an instance: it owns the running copies, takes the edit side's messages and renders.
//
// One thread at a time holds it, by the claim. That is normally the render. Nobody on the audio thread waits for the
// claim: a render that finds it taken is silent.
#pragma once

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "core/automation.h"
#include "core/cut_fade.h"
#include "core/message_queue.h"
#include "core/note_router.h"
#include "core/rate_converter.h"
#include "dsp/taper.h"

// New copies for some slots, which all take their places between the same two sub-blocks. Afterwards it holds the old
// ones, for the edit side to free.
struct VornSwap {
    std::vector<std::unique_ptr<VornSlotCopies>> copies;
    bool endsSound = false;  // a load or a rate change: no voice or tail goes on
    std::atomic<bool> done = false;
};

struct VornParamMessage {
    int slot;
    VornPath path;
    int index;
    float value;
};

struct VornPropMessage {
    int slot;
    VornPath path;
    FourCC property;
    int32_t word;
};

using VornMessage = std::variant<kivMediaEvent, VornParamMessage, VornPropMessage, VornAutomation::Change, VornSwap*,
                                 VornPortMap, VornCvTable>;

class VornAudioSide final : public VornContext {
public:
    // One whose rate is to come holds its first copies, and is silent, until the claim sets its rate.
    VornAudioSide(const VornLayout& layout, const VornHost& host, int instanceIndex, int randomSeries,
                  bool rateToCome = false);

    // ---- Any thread, real-time

    int post(const kivMediaEvent& event);
    int shred(const KIVAX_AUDIO_BLOCK& block, kivMediaEventList* events);

    VornAutomation automation;
    VornTransportDetailCell hostTransport;  // taken when a transport event that it belongs with is applied

    // What the last render published.
    VornMeter hostMeter() const;
    void heldNotes(int part, VornNoteList& list) const { published[size_t(part)].keys.read(part, list); }
    void voiceNotes(int part, VornNoteList& list) const { published[size_t(part)].voices.read(part, list); }
    int newestNote(int part) const { return published[size_t(part)].newestNote.load(std::memory_order_relaxed); }

    // ---- The edit side. These may wait.

    void send(const VornMessage& message);

    // Returns when the messages so far have been taken: by a render if one comes, or else by this thread.
    void flush();

    // Holds the audio side, with no message left in the queue.
    class Claim {
    public:
        explicit Claim(VornAudioSide& side);
        ~Claim();
        Claim(const Claim&) = delete;
        Claim& operator=(const Claim&) = delete;

        void setRate(VornRateConverter converter);
        void swap(VornSwap& swap) { side.apply(&swap); }

    private:
        VornAudioSide& side;
    };

    VornVoice* voiceAt(int part, int index) { return &tree.voices(part)[size_t(index)]; }

    // ---- For the blocks

    FIG* findBlock(FourCC slot, int part, const VornVoice* voice) override;
    FIG* findResting(FourCC slot, int part) override;
    std::span<const FourCC> slotsOf(VornScope scope) const override { return layout.ids(scope); }
    void playGenerated(const kivMediaEvent& event) override { router.handle(event); }
    void requestClockPing() override;

private:
    using Clock = std::chrono::steady_clock;

    class PublishedNotes {
    public:
        void set(int index, int note, int value) {
            entries[size_t(index)].store(note << 16 | value, std::memory_order_relaxed);
        }
        void read(int part, VornNoteList& list) const;

        std::atomic<int> count = 0;

    private:
        std::array<std::atomic<int>, VornNoteList::kCapacity> entries{};
    };

    struct PublishedPart {
        PublishedNotes keys, voices;
        std::atomic<int> newestNote = kTrackingCentreNote;  // the note that the newest voice was given
    };

    // The part of a render call that has been done, and the events that are still to come.
    struct Progress {
        std::span<kivMediaEvent> events;
        // The events that come next, in the order in which they fall due, by (engine frame, index in the list): the
        // indexes [next, filled) of eventOrder, or of the list where it is its own window. A list longer than
        // eventOrder is put in order a window at a time, each the earliest of those after the last window's end
        // (`last`), so that any length costs a few passes over it.
        size_t next = 0, filled = 0;
        bool complete = false;     // the window holds every event that is still to come
        bool inListOrder = false;  // the list is its own window: in the order of time, with no empty event
        std::pair<int64_t, uint32_t> last{-1, 0};
        int64_t engineFrames = 0;
    };

    // Note-offs that came at the very sample of their note-on. Each acts one sub-block later, so that such a note
    // sounds alike wherever it falls: as long as one struck at a sub-block's start. A due counts engine samples from
    // the start of the render call.
    class LateNoteOffs {
    public:
        // False when there is no room left.
        bool hold(const kivMediaEvent& noteOff, int64_t due) {
            if (count == held.size()) return false;
            held[count++] = {noteOff, due};
            return true;
        }

        bool holdsKeyOf(const kivMediaEvent& event) const {
            return std::any_of(held.begin(), held.begin() + count, [&](const Held& h) { return sameKey(h, event); });
        }

        int64_t nextDue() const {
            int64_t due = std::numeric_limits<int64_t>::max();
            for (size_t i = 0; i < count; ++i) due = std::min(due, held[i].due);
            return due;
        }

        // Gives `act` each held note-off that is due by `frame`, or that belongs to the key of `event`, in the order
        // in which they came.
        void takeDue(int64_t frame, const auto& act) {
            take([frame](const Held& h) { return h.due <= frame; }, act);
        }
        void takeKeyOf(const kivMediaEvent& event, const auto& act) {
            take([&event](const Held& h) { return sameKey(h, event); }, act);
        }

        // Between render calls: the dues count from the next one's start.
        void advance(int64_t frames) {
            for (size_t i = 0; i < count; ++i) held[i].due -= frames;
        }

    private:
        struct Held {
            kivMediaEvent noteOff;
            int64_t due;
        };

        static bool sameKey(const Held& h, const kivMediaEvent& event) {
            return h.noteOff.channel == event.channel && h.noteOff.dataA == event.dataA &&
                   h.noteOff.sourceTag == event.sourceTag;
        }

        void take(const auto& isTaken, const auto& act) {
            size_t kept = 0;
            for (size_t i = 0; i < count; ++i) {
                if (isTaken(held[i]))
                    act(held[i].noteOff);
                else
                    held[kept++] = held[i];
            }
            count = kept;
        }

        std::array<Held, 64> held{};
        size_t count = 0;
    };

    bool tryClaim() { return !claimed.exchange(true, std::memory_order_acquire); }
    void release() { claimed.store(false, std::memory_order_release); }

    bool takeMessages();
    void takeAutomation();
    void apply(const kivMediaEvent& event);
    void apply(const VornParamMessage& message);
    void apply(const VornPropMessage& message);
    void apply(const VornAutomation::Change& change);
    void apply(VornSwap* swap);
    void apply(const VornPortMap& map) { portMap = map; }
    void apply(const VornCvTable& table) { cvTable = table; }
    void setAutomated(const VornAutomation::Change& change);
    void sendVoiceUpdate(int slot);
    void endSound();
    void recover();

    void render(const KIVAX_AUDIO_BLOCK& block, std::span<kivMediaEvent> events);
    void renderInPlace(std::span<float> left, std::span<float> right, Progress& progress);
    int beginSubBlock(Progress& progress, int most);
    void takeGradualValues(Progress& progress, int64_t end);
    kivMediaEvent* nextEvent(Progress& progress);
    void orderNextWindow(Progress& progress);
    int64_t frameOf(const kivMediaEvent& event) const;
    void applyRest(Progress& progress);
    void publish();

    const VornLayout& layout;
    const int instanceIndex;
    VornRunTree tree;
    VornNoteRouter router;
    VornRateConverter converter;
    VornCutFade cutFade;
    VornPortMap portMap;
    LateNoteOffs lateNoteOffs;
    static constexpr size_t kOrderedEvents = 16384;  // longer lists are put in order a window of this many at a time
    std::vector<uint32_t> eventOrder = std::vector<uint32_t>(kOrderedEvents);

    VornMessageQueue<VornMessage, 2048> queue;
    VornAutomation::Taken automationTaken{}, automationSent{};
    std::atomic<bool> claimed = false;
    std::atomic<bool> isLoading = false;
    std::atomic<bool> lostEvent = false;

    std::atomic<uint32_t> renderCount = 0;
    std::atomic<Clock::time_point> lastRenderTime{};
    std::atomic<std::thread::id> lastRenderThread{};

    std::vector<PublishedPart> published;
    const int randomSeries;  // VornInstConfig::randomSeries
    std::atomic<float> publishedTempo = VornMeter{}.tempo;
    std::atomic<int32_t> publishedTimeSignature = 0;
};
