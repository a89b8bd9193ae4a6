/*
 * Decides, from each model's last answer and one retry flag shared by all models, whether a
 * judgement calls for a refresh; a mutex guards both.
 */
#include "Stelvane_Body/Device/ReleaseNotesRefreshRule.h"

ReleaseNotesRefreshRule& ReleaseNotesRefreshRule::shared() {
    static auto* rule = new ReleaseNotesRefreshRule();
    return *rule;
}

bool ReleaseNotesRefreshRule::judged(const std::string& model, bool isLatest) {
    std::lock_guard lock(mutex_);
    // try_emplace leaves an existing answer alone, so it can still be compared: true, true, false
    // asks for a refresh, then not, then again.
    const auto [answer, first] = lastAnswers_.try_emplace(model, isLatest);
    const bool changed = !first && answer->second != isLatest;
    answer->second = isLatest;
    // One retry at a time: the next failure asks for the next.
    const bool refresh = first || changed || retryDue_;
    retryDue_ = false;
    return refresh;
}

void ReleaseNotesRefreshRule::refreshed(bool succeeded) {
    std::lock_guard lock(mutex_);
    if (!succeeded) retryDue_ = true;
}

void ReleaseNotesRefreshRule::reset() {
    std::lock_guard lock(mutex_);
    lastAnswers_.clear();
    retryDue_ = false;
}
