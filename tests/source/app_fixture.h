// A running application with its views, for tests. Those of other folders include it as "source/app_fixture.h".
#pragma once

#include <gmock/gmock.h>

#include "source/running_app.h"
#include "support/mouse.h"

// The first node of this class, and with this id if one is given, among the components below `root`.
template <class Node = zux>
Node* findNode(juce::Component& root, std::optional<FourCC> id = {}) {
    for (auto* child : root.getChildren()) {
        auto* node = dynamic_cast<Node*>(child);
        if (node && (!id || static_cast<zux*>(node)->getId() == *id)) return node;
        if (Node* below = findNode<Node>(*child, id)) return below;
    }
    return nullptr;
}

// The standalone application on the factory content, with its views built.
class AppTest : public testing::Test {
protected:
    AppTest() { app.zuxaCreateViews(); }

    RunningApp app;
    TestMouse mouse;
};
