/*
 * Holds the installed event sink in a ServiceSlot whose default drops every event, so code that
 * reports usage needs no check for whether a sink was set.
 */
#include "Stelvane_Body/Device/AnalyticsEvents.h"

#include "Stelvane_Body/Device/ServiceSlot.h"

namespace {

class NoAnalyticsEvents : public AnalyticsEvents {
public:
    void sendEvent(const std::string&, const Parameters&) override {}
};

using InstalledEvents = ServiceSlot<AnalyticsEvents, NoAnalyticsEvents>;

}  // namespace

std::shared_ptr<AnalyticsEvents> AnalyticsEvents::shared() { return InstalledEvents::get(); }

void AnalyticsEvents::setShared(std::shared_ptr<AnalyticsEvents> sink) { InstalledEvents::set(std::move(sink)); }
