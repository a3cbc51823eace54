// The processors that live in this process, by instance id. It owns none of them. Any thread but the audio thread.
#pragma once

class jucePlugProcessor;

class jucePlugInstanceRegistry {
public:
    // Ids start at 1 and rise while instances live. The latest is handed out again once its instance has gone.
    static int add(jucePlugProcessor& processor);
    static void remove(int id);
    // Null when nobody has the id.
    static jucePlugProcessor* find(int id);
};
