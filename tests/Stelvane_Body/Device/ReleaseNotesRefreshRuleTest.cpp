#include "Stelvane_Body/Device/ReleaseNotesRefreshRule.h"

#include <gtest/gtest.h>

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

}  // namespace
