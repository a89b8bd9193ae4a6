#include "Stelvane_Body/Device/AnalyticsEvents.h"

#include <atomic>
#include <cassert>

namespace {

class NoAnalyticsEvents : public AnalyticsEvents {
public:
    void sendEvent(const std::string&, const Parameters&) override {}
};

std::atomic<std::shared_ptr<AnalyticsEvents>>& currentAnalyticsEvents() {
    static auto* sink = new std::atomic<std::shared_ptr<AnalyticsEvents>>(std::make_shared<NoAnalyticsEvents>());
    return *sink;
}

}  // namespace

std::shared_ptr<AnalyticsEvents> AnalyticsEvents::shared() { return currentAnalyticsEvents().load(); }

void AnalyticsEvents::setShared(std::shared_ptr<AnalyticsEvents> sink) {
    assert(sink);
    currentAnalyticsEvents().store(std::move(sink));
}
