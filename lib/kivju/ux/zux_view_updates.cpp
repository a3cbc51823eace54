/*
 * Queues repaint and refresh requests in a fixed table that posting threads fill and the message
 * thread empties. A post claims a slot for its node by compare-and-swap and merges its bits there;
 * a drain takes the bits out and calls the node. Dropping a node frees its slot for another.
 */
#include "zux_view_updates.h"

#include "zux.h"

zuxViewUpdates::ZUXAPP_VIEWUPDATE* zuxViewUpdates::findOrClaim(zux& node) {
    for (auto& entry : std::span(entries).first(used))
        if (entry.node == &node) return &entry;

    for (size_t i = 0; i < kCapacity; ++i) {
        zux* owner = nullptr;
        if (!entries[i].node.compare_exchange_strong(owner, &node) && owner != &node) continue;
        for (size_t count = used; count <= i;) used.compare_exchange_weak(count, i + 1);
        return &entries[i];
    }
    return nullptr;
}

void zuxViewUpdates::post(zux& node, uint32_t flags, uint32_t updateBits) {
    auto* entry = findOrClaim(node);
    if (!entry) return overflowed.store(true);
    // The ticket goes in before the bits, so a drain that sees bits also finds their place in the
    // order.
    if (entry->pending == 0) entry->ticket = nextTicket++;
    entry->pending |= uint64_t(flags) << 32 | updateBits;
}

void zuxViewUpdates::drop(zux& node) {
    for (auto& entry : std::span(entries).first(used)) {
        if (entry.node != &node) continue;
        entry.pending = 0;
        entry.node = nullptr;
    }
}

bool zuxViewUpdates::drain() {
    const bool complete = !overflowed.exchange(false);
    std::vector<std::pair<uint64_t, ZUXAPP_VIEWUPDATE*>> due;
    for (auto& entry : std::span(entries).first(used))
        if (entry.pending != 0) due.emplace_back(entry.ticket, &entry);
    std::ranges::sort(due);

    for (const auto& [ticket, entry] : due) {
        const uint64_t pending = entry->pending.exchange(0);
        const auto flags = uint32_t(pending >> 32);
        // A drop during this drain leaves null here, and the weak pointer is tested again in case
        // repainting deleted the node.
        const zuxWeak node(entry->node.load());
        if (node != nullptr && (flags & kZuxPostRepaint)) node->repaintNow();
        if (node != nullptr && (flags & kZuxPostApply)) node->applyValue(uint32_t(pending));
    }
    return complete;
}
