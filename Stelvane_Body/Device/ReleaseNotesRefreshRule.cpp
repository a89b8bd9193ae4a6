#include "Stelvane_Body/Device/ReleaseNotesRefreshRule.h"

bool ReleaseNotesRefreshRule::judged(const std::string& model, bool isLatest) {
    std::lock_guard lock(mutex_);
    const auto [answer, first] = lastAnswers_.try_emplace(model, isLatest);
    if (first) return true;
    if (answer->second == isLatest) return false;
    answer->second = isLatest;
    return true;
}
