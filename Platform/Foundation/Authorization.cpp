/*
 * Hands a command to the installed prompt and returns its answer.
 */
#include "Platform/Foundation/Authorization.h"

#include <memory>
#include <mutex>

namespace {

std::mutex gMutex;
std::shared_ptr<Authorization::Prompt> gPrompt;

}  // namespace

void Authorization::setPrompt(Prompt prompt) {
    std::lock_guard lock(gMutex);
    gPrompt = prompt ? std::make_shared<Prompt>(std::move(prompt)) : nullptr;
}

Authorization::Answer Authorization::ask(const std::string& command) {
    // The prompt is called outside the lock, so one that waits for the user does not hold up
    // setPrompt.
    std::shared_ptr<Prompt> prompt;
    {
        std::lock_guard lock(gMutex);
        prompt = gPrompt;
    }
    return prompt ? (*prompt)(command) : Answer::Cancelled;
}
