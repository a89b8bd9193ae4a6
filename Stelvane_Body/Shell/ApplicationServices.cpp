/*
 * Creates the shared firmware answers and the shared analytics sink and hands each to its
 * interface.
 */
#include "Stelvane_Body/Shell/ApplicationServices.h"

#include "Stelvane_Body/Shell/Google4AnalyticsEvents.h"
#include "Stelvane_Body/Update/FirmwareManagerAnswers.h"

void ApplicationServices::install() {
    FirmwareAnswers::setShared(std::make_shared<FirmwareManagerAnswers>());
    AnalyticsEvents::setShared(std::make_shared<Google4AnalyticsEvents>());
}
