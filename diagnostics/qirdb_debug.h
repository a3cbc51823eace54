// The patch database's self-test, and a search's parameters on their own. One thread at a time.
#pragma once

#include "qirdb/qirdb.h"

// Makes a database at `path`, where there must be none yet, and walks the whole interface once. The file stays.
// Each check that fails is an assertion; their number is returned.
int qirdbSelfTest(const juce::String& path);

namespace Brellix::Qir {

struct SearchParams : SearchQuery {
    // Drops every condition; orders and options stay.
    void clear();
};

}  // namespace Brellix::Qir
