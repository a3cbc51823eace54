/*
 * Maps ids to live processors under one mutex, which every add, remove and find takes.
 */
#include "plug_registry.h"

#include <map>
#include <mutex>

namespace {

struct {
    std::mutex mutex;
    std::map<int, jucePlugProcessor*> processors;
    // Tried first by `add`: with 1 and 2 taken it moves to 3, but after `remove(2)` 2 fits again.
    int latestId = 1;
} registry;

}  // namespace

int jucePlugInstanceRegistry::add(jucePlugProcessor& processor) {
    const std::scoped_lock lock(registry.mutex);
    while (!registry.processors.emplace(registry.latestId, &processor).second) ++registry.latestId;
    return registry.latestId;
}

void jucePlugInstanceRegistry::remove(int id) {
    const std::scoped_lock lock(registry.mutex);
    registry.processors.erase(id);
}

jucePlugProcessor* jucePlugInstanceRegistry::find(int id) {
    const std::scoped_lock lock(registry.mutex);
    const auto entry = registry.processors.find(id);
    // The lock ends here, so the caller must keep the processor alive while using it.
    return entry == registry.processors.end() ? nullptr : entry->second;
}
