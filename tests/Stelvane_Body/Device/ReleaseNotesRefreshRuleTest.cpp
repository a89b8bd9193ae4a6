#include "Stelvane_Body/Device/ReleaseNotesRefreshRule.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(ReleaseNotesRefreshRule, RefreshesAModelFirstAndOnEachChangeOfItsAnswer) {
    struct Judgement {
        const char* model;
        bool isLatest;
        bool refresh;
    };
    ReleaseNotesRefreshRule rule;
    const Judgement judgements[] = {
        {"KV7488", true, true},   {"KV7488", true, false}, {"KV7488", true, false},
        {"KV7454", true, true},   // each model on its own
        {"KV7488", false, true},  {"KV7488", false, false}, {"KV7488", true, true},
        {"KV7454", true, false},
    };
    int step = 0;
    for (const Judgement& j : judgements)
        EXPECT_EQ(rule.judged(j.model, j.isLatest), j.refresh) << "judgement " << ++step << " of " << j.model;
}

// The cloud was down at the first judgement: the notes are fetched at the next
// one, of any model, one try at a time, until a refresh succeeds.
TEST(ReleaseNotesRefreshRule, TriesAFailedRefreshAgainAtTheNextJudgement) {
    struct Step {
        std::optional<bool> refreshed;  // the outcome of the refresh asked for before this judgement
        const char* model;
        bool refresh;
    };
    ReleaseNotesRefreshRule rule;
    const Step steps[] = {
        {std::nullopt, "KV7488", true}, {std::nullopt, "KV7454", true}, {false, "KV7488", true},
        {std::nullopt, "KV7488", false}, {false, "KV7454", true},       {true, "KV7488", false},
        {std::nullopt, "KV7454", false},
    };
    int step = 0;
    for (const Step& s : steps) {
        if (s.refreshed) rule.refreshed(*s.refreshed);
        EXPECT_EQ(rule.judged(s.model, true), s.refresh) << "judgement " << ++step << " of " << s.model;
    }
    rule.refreshed(false);
    rule.reset();
    EXPECT_TRUE(rule.judged("KV7488", true)) << "as at launch";
    EXPECT_FALSE(rule.judged("KV7488", true)) << "no failure is remembered";
}

}  // namespace
