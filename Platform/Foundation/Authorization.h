#pragma once

#include <functional>
#include <string>

// The system's authorisation for running a command as administrator. Whoever
// answers (the authorisation window on the simulated host, or a test's
// script) checks the credentials itself: the asking program never sees them.
class Authorization {
public:
    enum class Answer { Granted, Cancelled, Failed };
    using Prompt = std::function<Answer(const std::string& command)>;

    // No prompt set: every request is cancelled.
    static void setPrompt(Prompt prompt);
    static Answer ask(const std::string& command);
};
