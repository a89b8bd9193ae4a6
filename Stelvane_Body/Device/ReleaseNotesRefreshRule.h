#pragma once

#include <map>
#include <mutex>
#include <string>

// When judging a model's firmware brings the release notes up to date: the
// first time the model is judged, whenever its answer changes, and at the
// next judgement after a refresh that failed; not at every draw of its row.
class ReleaseNotesRefreshRule {
public:
    // The application's rule.
    static ReleaseNotesRefreshRule& shared();

    // Remembers the answer; true when the notes are to be refreshed now.
    bool judged(const std::string& model, bool isLatest);
    // The outcome of a refresh this rule asked for.
    void refreshed(bool succeeded);
    // Forgets every judgement and failure, as at launch.
    void reset();

private:
    std::mutex mutex_;
    std::map<std::string, bool> lastAnswers_;
    bool retryDue_ = false;
};
