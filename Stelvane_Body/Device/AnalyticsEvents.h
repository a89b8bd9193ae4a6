#pragma once

#include <map>
#include <memory>
#include <string>

// Where device access reports usage events; the shell installs the analytics
// service's sink at start-up, until then events go nowhere. Any thread.
class AnalyticsEvents {
public:
    using Parameters = std::map<std::string, std::string>;

    virtual ~AnalyticsEvents() = default;
    virtual void sendEvent(const std::string& name, const Parameters& params) = 0;

    static std::shared_ptr<AnalyticsEvents> shared();
    static void setShared(std::shared_ptr<AnalyticsEvents> sink);
};
