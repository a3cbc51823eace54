// Catches what a piece of code writes to the log.
#pragma once

#include <gmock/gmock.h>

#include "kiv_log.h"

using Lines = std::vector<std::string>;

Lines loggedBy(auto&& work) {
    kivLogInit();
    // A copy of the file's path, so that it can still be read after kivLogExit, when the logger
    // may be gone.
    const auto file = dynamic_cast<juce::FileLogger&>(*juce::Logger::getCurrentLogger()).getLogFile();
    // Counted in characters, as substring counts below.
    const int before = file.loadFileAsString().length();
    work();
    kivLogExit();
    Lines lines;
    for (const auto& line : juce::StringArray::fromLines(file.loadFileAsString().substring(before)))
        if (line.isNotEmpty()) lines.push_back(line.toStdString());
    return lines;
}
