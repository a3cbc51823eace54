// What the library's tests share: a look at its files, and a hand in its database.
#pragma once

#include <gmock/gmock.h>
#include <sys/resource.h>

#include <csignal>

#include "kiv_files.h"
#include "kiv_prefs.h"
#include "library_rig.h"

using Sounds = std::multimap<juce::String, int>;

inline juce::File databaseFile() { return kivPrefsSiblingFile("quorvelin.patch_db"); }
inline juce::File userFile(const juce::String& name) { return kivPrefsSiblingFile("patch").getChildFile(name); }

inline void putFile(const juce::File& file, const juce::MemoryBlock& content) {
    ASSERT_EQ(kivWriteFile(file, content), KIV_OK);
}

inline juce::MemoryBlock contentOf(const juce::File& file) {
    juce::MemoryBlock content;
    file.loadFileAsData(content);
    return content;
}

// The content of every file in the preset folder, whatever its name.
inline std::multiset<juce::String> userContents() {
    std::multiset<juce::String> contents;
    for (const auto& file : userFile("").findChildFiles(juce::File::findFiles, false))
        contents.insert(contentOf(file).toBase64Encoding());
    return contents;
}

// Another process's connection to the library's database.
struct Outsider : Brellix::Qir::DB {
    Outsider() { EXPECT_TRUE(open(databaseFile().getFullPathName(), false)); }

    void exec(const std::string& sql) { EXPECT_EQ(sqlite3Exec(sql), 0) << sql; }
    void refuse(const std::string& change) {
        exec("CREATE TRIGGER refusal BEFORE " + change + " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    void allow() { exec("DROP TRIGGER refusal"); }

    int config(const char* key) {
        int value = -1;
        getConfigInt(key, value);
        return value;
    }
};

// While it lives, every write stops after a file's first hundred bytes.
class FullDisk {
public:
    FullDisk() {
        getrlimit(RLIMIT_FSIZE, &former);
        const rlimit tight{100, former.rlim_max};
        std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &tight);
    }
    ~FullDisk() { setrlimit(RLIMIT_FSIZE, &former); }

private:
    rlimit former;
};
