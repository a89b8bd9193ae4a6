#pragma once

#include <string>
#include <vector>

// The usage-analytics and crash-report service client: started once with the
// application's secret and the services to run. Nothing leaves the machine
// here; it remembers what it was started with (never logging the secret).
class UsageCrashService {
public:
    enum class Service { Analytics, Crashes };

    // False (and nothing started) when the secret is not a 36-character UUID text.
    static bool start(const std::string& appSecret, const std::vector<Service>& services);
    static bool isStarted();
    static std::vector<Service> startedServices();
    static void reset();  // tests
};
