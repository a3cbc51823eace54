/*
 * Keeps undo and redo steps as entries that can apply themselves and make their own inverse. A
 * begin parks an entry in pending under its address, commit moves it to undoSteps, and step then
 * passes inverses between the two lists.
 */
#include "undo/kiv_unredo.h"

void kiv_unredo::clear() {
    pending.clear();
    undoSteps.clear();
    redoSteps.clear();
}

std::unique_ptr<kiv_unredo_entry>& kiv_unredo::open(const kiv_unredo_address& address, FourCC nameProperty) {
    cancel(address);
    pending.push_back({address, host ? kiv_unredo_entry::create(*host, address, nameProperty) : nullptr});
    return pending.back().entry;
}

void kiv_unredo::begin(const kiv_unredo_address& address, FourCC nameProperty) {
    auto& entry = open(address, nameProperty);
    // The null entry stays pending, so its commit still clears the redo steps although it adds no
    // step.
    if (entry && entry->capture() < KIV_OK) entry.reset();
}

void kiv_unredo::beginParamFromControl(const kiv_unredo_control& control) {
    if (const auto& entry = open(addressOf(control))) {
        entry->setValue(control.value);
        entry->setOthers(control.others);
    }
}

void kiv_unredo::commit(const kiv_unredo_address& address, const HostInfo* info) {
    const auto begun = std::ranges::find(pending, address, &Pending::address);
    if (begun == pending.end()) return;
    auto entry = std::move(begun->entry);
    pending.erase(begun);

    redoSteps.clear();
    if (!entry) return;
    if (info) entry->setHostInfo(*info);
    undoSteps.push_back(std::move(entry));
    if (undoSteps.size() > kMaxDepth) undoSteps.pop_front();
}

void kiv_unredo::cancel(const kiv_unredo_address& address) {
    std::erase_if(pending, [&](const Pending& begun) { return begun.address == address; });
}

void kiv_unredo::step(Steps& from, Steps& to, kiv_unredo_state* target) {
    if (from.empty()) return;
    const auto entry = std::move(from.back());
    from.pop_back();

    // The inverse is made before apply, while the state it has to bring back is still in place.
    auto inverse = entry->makeInverse();
    if (entry->apply() && inverse) to.push_back(std::move(inverse));
    if (target) *target = entry->getState();
}

void kiv_unredo::undoRedoSteps(int itemId, kiv_unredo_state* target) {
    const int redoItems = int(redoSteps.size());
    // With 2 redo and 3 undo steps, id 2 redoes twice and id 4 undoes 4 - 2 = 2 times. Ids above 5
    // do nothing.
    if (itemId <= redoItems) {
        for (int i = 0; i < itemId; ++i) redo(target);
    } else if (itemId - redoItems <= int(undoSteps.size())) {
        for (int i = redoItems; i < itemId; ++i) undo(target);
    }
}
