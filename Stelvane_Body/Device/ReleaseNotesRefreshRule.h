#pragma once

#include <map>
#include <mutex>
#include <string>

// When judging a model's firmware brings the release notes up to date: the
// first time the model is judged and whenever its answer changes, not at
// every draw of its row.
class ReleaseNotesRefreshRule {
public:
    // Remembers the answer; true when the notes are to be refreshed now.
    bool judged(const std::string& model, bool isLatest);

private:
    std::mutex mutex_;
    std::map<std::string, bool> lastAnswers_;
};
