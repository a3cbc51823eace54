// Carries requests to repaint or refresh a node from any thread to the message thread.
//
// A node keeps the entry of its first post until it is dropped, and later posts merge into that. So no number of posts
// can crowd out an update; only more than kCapacity posting nodes can.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

class zux;

class zuxViewUpdates {
public:
    static constexpr size_t kCapacity = 1024;

    // Any thread; neither allocates nor waits.
    void post(zux& node, uint32_t flags, uint32_t updateBits);

    // Message thread, also in the middle of a drain.
    void drop(zux& node);
    // Message thread. Serves the nodes in the order of their first pending posts. False when a post found no room.
    bool drain();

private:
    struct ZUXAPP_VIEWUPDATE {
        std::atomic<zux*> node = nullptr;
        std::atomic<uint64_t> pending = 0;  // flags in the upper half, update bits in the lower
        std::atomic<uint64_t> ticket = 0;
    };

    ZUXAPP_VIEWUPDATE* findOrClaim(zux& node);

    std::array<ZUXAPP_VIEWUPDATE, kCapacity> entries;
    std::atomic<size_t> used = 0;  // no entry from here on has ever been claimed
    std::atomic<uint64_t> nextTicket = 0;
    std::atomic<bool> overflowed = false;
};
