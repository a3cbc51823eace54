/*
 * Writes log lines to a file in the user's data folder, or to the debug output while no file is
 * open. The printing functions, hex dumps and time captures end in kivLogWriteLine, which escapes
 * the line and writes it at once if the thread holds the message manager. Lines from other threads
 * wait in `pending`, under its mutex, until kivLogFlush. The last exit flushes before it closes
 * the file.
 */
#include "kiv_log.h"

#include <juce_events/juce_events.h>

#include <mutex>

#include "kiv_files.h"
#include "kiv_strings.h"

namespace {

constexpr int kSeparatorLength = 50;
// On opening, JUCE cuts a longer log down to about its last 128 KB; the file may grow past that
// while it is in use.
constexpr int kMaxInitialFileBytes = 128 * 1024;

// Repeats whole patterns up to 50 characters: "-" 50 times, "- " 25 times.
juce::String separator(const char* pattern) {
    return juce::String::repeatedString(pattern, kSeparatorLength / int(std::strlen(pattern)));
}

struct KIVLOGOBJ {
    ~KIVLOGOBJ() { close(); }

    void close() {
        // JUCE holds only a plain pointer to the current logger, so it is withdrawn before the
        // file is destroyed. A logger set by someone else stays.
        if (juce::Logger::getCurrentLogger() == file.get()) juce::Logger::setCurrentLogger(nullptr);
        file.reset();
    }

    // With neither a file nor a user the line is dropped.
    void write(const juce::String& line) const {
        if (file)
            file->logMessage(line);
        else if (users > 0)
            juce::Logger::outputDebugString(line);
    }

    void queue(const juce::String& line) {
        const std::scoped_lock lock(pendingMutex);
        pending.add(line + "\n");
    }

    // The lines are moved out under the lock and written after it, so other threads need not wait
    // for the disk.
    juce::StringArray takePending() {
        const std::scoped_lock lock(pendingMutex);
        return std::exchange(pending, {});
    }

    int users = 0;
    std::unique_ptr<juce::FileLogger> file;
    std::mutex pendingMutex;
    juce::StringArray pending;
} theLog;

// One call is one line of the file, whatever a file's name may carry: control characters show as "\x1B".
juce::String escaped(const juce::String& text) {
    // Covers the controls below 0x20, DEL and 0x80 to 0x9F. Line breaks are among them: a newline
    // comes out as "\x0A".
    const auto isControl = [](juce::juce_wchar c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); };
    juce::String line;
    bool changed = false;
    for (const auto c : text) {
        if (!isControl(c)) {
            line += c;
            continue;
        }
        line << "\\x" << juce::String::toHexString(int(c)).paddedLeft('0', 2).toUpperCase();
        changed = true;
    }
    return changed ? line : text;
}

}  // namespace

void kivLogInit() {
    // Each user is counted, but only the first opens the file, as kivLogOpen returns when one is
    // open.
    ++theLog.users;
    kivLogOpen(true, kMakerName, kProductName);
}

void kivLogExit() {
    if (theLog.users == 0 || --theLog.users > 0) return;
    // Queued lines must be written while the file is still open.
    kivLogFlush();
    theLog.close();
}

void kivLogOpen(bool on, const juce::String& folder, const juce::String& baseName) {
    // Switching off closes the file only when no user is left; with users it has no effect.
    if (!on && theLog.users == 0) theLog.close();
    if (!on || theLog.file) return;
    const auto path = kivUserDataDir().getChildFile(folder).getChildFile(baseName + ".log");
    theLog.file = std::make_unique<juce::FileLogger>(path, juce::String(), kMaxInitialFileBytes);
    juce::Logger::setCurrentLogger(theLog.file.get());
}

void kivLogFlush() {
    const auto lines = theLog.takePending();
    if (lines.isEmpty()) return;
    theLog.write("~.~.~.~.~.~.~.~.~. real time .~.~.~.~.~.~.~.~.~.~.~");
    for (const auto& line : lines) theLog.write(line);
    theLog.write(separator("-"));
}

void kivLogWriteLine(const juce::String& line) {
    const juce::String text = escaped(line);
    const auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    // A thread that does not hold the message manager queues its line, so such lines appear at the
    // next flush, after others that were logged later.
    if (messages && !messages->currentThreadHasLockedMessageManager()) return theLog.queue(text);
    // Without a message manager the thread cannot be judged, so the line is written at once
    // beneath a notice.
    if (!messages) {
        theLog.write(separator("-"));
        theLog.write("LOGGING WITH UNKNOWN MESSAGE MANAGER THREAD STATE");
        theLog.write(separator("-"));
    }
    theLog.write(text);
}

void kivLogPrintf(const char* format, ...) {
    constexpr size_t kMaxLineBytes = 255;
    char line[512];
    va_list args;
    va_start(args, format);
    kivStrVPrintf(line, format, args);
    va_end(args);
    // The text is limited to 255 bytes, fewer than the buffer holds.
    const auto kept = utf8Prefix(line, kMaxLineBytes);
    kivLogWriteLine(juce::String::createStringFromData(kept.data(), int(kept.size())));
}

void kivLogErr(const juce::String& context, KivResultCode code) {
    kivLogPrintf("KIVERR %d, %s", code, context.toRawUTF8());
}

void kivLogPrint4CC(const juce::String& text, FourCC code) {
    // The mask clears the top bit of each of the four bytes, so that each prints as ASCII: 0xE1
    // becomes 0x61, "a".
    kivLogPrintf("%s : %s", text.toRawUTF8(), fourCCText(code & 0x7F7F7F7F).c_str());
}

void kivLogSeparator(int kind) {
    kivLogWriteLine(separator(kind == kLogDots ? "." : kind == kLogDashes ? "-" : kind == kLogEquals ? "=" : "- "));
}

// Writes 16 bytes to a row, with a wider gap after each four: five bytes give "01:02:03:04 :05". A
// size of 0 gives no rows.
void kivLogHexDump(const void* data, int size, const char* prefix) {
    constexpr int kRowBytes = 16, kGroupBytes = 4, kMaxRowPrefix = 50;
    auto rowPrefix = juce::String::fromUTF8(prefix);
    // A prefix over 50 characters gets a line of its own, and the exchange empties it for the
    // rows. It is written even if `data` is null.
    if (rowPrefix.length() > kMaxRowPrefix) kivLogWriteLine(std::exchange(rowPrefix, {}));
    if (!data) return;

    const auto* bytes = static_cast<const uint8_t*>(data);
    for (int start = 0; start < size; start += kRowBytes) {
        auto row = rowPrefix;
        for (int i = 0; i < std::min(kRowBytes, size - start); ++i) {
            if (i > 0) row << (i % kGroupBytes == 0 ? " :" : ":");
            row << juce::String::toHexString(bytes + start + i, 1).toUpperCase();
        }
        kivLogWriteLine(row);
    }
}

KivLogTimeCapture::KivLogTimeCapture(juce::String sectionName, bool withSeparators)
    : name(std::move(sectionName)), separators(withSeparators) {
    if (separators) kivLogWriteLine("> > > ----------------------------------------------");
    if (name.isNotEmpty()) kivLogWriteLine(" : BEGIN : " + name);
}

// Prints the time since the previous step, then in brackets the time since the start. With a start
// at 100 ms and steps at 103 and 110, the second shows 7 (10).
void KivLogTimeCapture::step(const juce::String& label) {
    const double now = juce::Time::getMillisecondCounterHiRes();
    kivLogPrintf(" -- : %g mSec (%g) : %s : %s", now - lastStepMs, now - startMs, label.toRawUTF8(), name.toRawUTF8());
    lastStepMs = now;
}

void KivLogTimeCapture::end() {
    // The exchange lets only the first call through, so END is logged once however often this is
    // called.
    if (!std::exchange(active, false)) return;
    step("END");
    if (separators) kivLogWriteLine("< < < . . . . . . . . . . . . . . . . . . . . . . . .");
}
