#pragma once

#include "Stelvane_Body/Device/AnalyticsEvents.h"

// Device access's usage events, sent as Google4Analytics events.
class Google4AnalyticsEvents : public AnalyticsEvents {
public:
    void sendEvent(const std::string& name, const Parameters& params) override;
};
