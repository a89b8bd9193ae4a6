/*
 * Forwards device-access events, name and parameters unchanged, to the two-argument
 * Google4Analytics::sendEvent.
 */
#include "Stelvane_Body/Shell/Google4AnalyticsEvents.h"

#include "Stelvane_Body/Shell/Google4Analytics.h"

void Google4AnalyticsEvents::sendEvent(const std::string& name, const Parameters& params) {
    Google4Analytics::sendEvent(name, params);
}
