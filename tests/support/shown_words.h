// Finds words of the program's own workings among what a window shows: error numbers and codes, language keys that
// found no text, placeholders and marks of the engine's tables. A user can do nothing with them.
#pragma once

#include <regex>
#include <string>
#include <vector>

#include "kiv_language.h"
#include "zux_list.h"
#include "zux_view.h"

inline bool isInternalWording(const juce::String& shown) {
    static const std::regex internal(
        R"(\bERR\b|\bERROR\b|KIVERR|\bNULL\b|\b[A-Z][A-Z0-9]*_[A-Za-z0-9_]+|\{[^}]*\}|____|\b(null|unknown)\.object\b)"
        R"(|\b0x[0-9a-fA-F]+\b|\bf{5,}[0-9a-f]*\b)");
    return std::regex_search(shown.toStdString(), internal);
}

// Each offending text of the node, its menu items and the nodes within it, translated as the window shows it.
inline std::vector<std::string> internalWordingIn(zux& node) {
    std::vector<std::string> found;
    const auto check = [&](const juce::String& text) {
        const juce::String shown = kivLangTranslate(text);
        if (isInternalWording(shown)) found.push_back(shown.toStdString());
    };
    check(node.getText());
    if (const auto* list = dynamic_cast<const zux_list*>(&node))
        for (int item = 0; item < list->getTotalItemCount(); ++item) check(list->getItemRecordAt(item).text.toString());
    if (auto* view = dynamic_cast<zux_view*>(&node))
        view->forEachChild([&](zux& child) {
            for (auto& text : internalWordingIn(child)) found.push_back(std::move(text));
        });
    return found;
}
