/*
 * Checks what the analytics collects, sends and prints, using a local HTTP server and a simulated
 * system_profiler. SetUp points the shared configuration at the collector; sendEvent() and
 * sendScreenView() post to it, and the outcome is printed on the console. Tests that expect a
 * request call awaitOutcomes(), which runs the main loop until enough outcomes are printed, before
 * they read what arrived. Machine details are stored by collectMacInfo() and read with macInfo();
 * the hardware UUID serves as both client and session id.
 */
#include "Stelvane_Body/Shell/Google4Analytics.h"

#include "Platform/Foundation/LogCapture.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/Thread.h"
#include "Simulator/SimulatedMachine.h"
#include "Stelvane_Body/Shell/AnalyticsConfiguration.h"
#include "tests/fixtures/ExportedHostState.h"
#include "tests/fixtures/ScopedEnvironment.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <sys/wait.h>
#include <thread>

using namespace std::chrono_literals;
using nlohmann::json;

namespace {

constexpr const char* kSecret = "Tq7-vN2xLp9-Rk4wZs8Hj0";
const std::string kUUID = SimulatedMachine::Facts{}.hardwareUUID;

SimulatedMachine::Facts intelMac() {
    SimulatedMachine::Facts facts;
    facts.modelIdentifier = "MacBookPro16,1";
    // With no chip but a processor name, the collected chip is the bare word "Intel", not the
    // whole processor name.
    facts.chip = "";
    facts.processorName = "8-Core Intel Core i9";
    facts.hardwareUUID = "0B8E3C51-AF27-4D19-8E6A-93C2F4D1B706";
    return facts;
}

json bodyWith(const std::string& name, const json& params, const std::string& clientId = kUUID) {
    // json::array forces a list of one event; with braces alone the library chooses between array
    // and object by the look of the contents.
    return {{"client_id", clientId}, {"events", json::array({json{{"name", name}, {"params", params}}})}};
}

// The analytics service on 127.0.0.1: records every request and gives each the same answer.
class Collector {
public:
    Collector() {
        server_.Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
            // Runs on a server thread, while answer() and received() are called from the test's
            // thread; the mutex covers the list, the status and the answer they share.
            std::lock_guard lock(mutex_);
            received_.push_back(request);
            response.status = status_;
            if (!answer_.empty()) response.set_content(answer_, "application/json");
        });
        // Bound before the thread starts, so that port_ is known when the constructor is done; the
        // system picks a free port.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();  // or a stop() could come first and be lost
    }
    ~Collector() {
        // stop() makes listen_after_bind() return, without which join() would wait for ever.
        // Destroying a thread that is still joinable would end the program.
        server_.stop();
        thread_.join();
    }

    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    void answer(int status, std::string body) {
        std::lock_guard lock(mutex_);
        status_ = status;
        answer_ = std::move(body);
    }
    std::vector<httplib::Request> received() const {
        std::lock_guard lock(mutex_);
        // A copy, so callers can walk the list unlocked while further requests come in.
        return received_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<httplib::Request> received_;
    int status_ = 204;
    std::string answer_;
};

// A simulated Mac whose `system_profiler` the analytics runs, and the service it reports to.
class Google4AnalyticsTest : public testing::Test {
protected:
    void SetUp() override {
        configure(kSecret);
        ProcessInfo::processInfo().setOperatingSystemVersion({14, 2, 1});
    }
    void TearDown() override {
        // The configuration is shared, and its host names a port that closes with this test's
        // collector.
        AnalyticsConfiguration::setShared(AnalyticsConfiguration{});
        // With no child left waitpid() returns -1; 0 would mean one still running, and a positive
        // value one that had ended without being waited for.
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child was left behind";
    }

    void configure(const std::string& apiSecret) {
        AnalyticsConfiguration configuration;
        configuration.host = collector.host();
        // Given without a prefix; the request carries it as G-ABCDE12345.
        configuration.measurementId = "ABCDE12345";
        configuration.apiSecret = apiSecret;
        AnalyticsConfiguration::setShared(configuration);
    }
    // Waits until the outcomes of `count` requests have been printed.
    void awaitOutcomes(std::size_t count) {
        // The count covers what the capture holds so far, so a test that sends events one by one
        // passes a running total.
        EXPECT_TRUE(MainLoop::runUntil([&] { return console.count("Google4Analytics ") == count; }, 60s));
    }
    std::vector<json> receivedBodies() const {
        std::vector<json> bodies;
        for (const auto& request : collector.received()) bodies.push_back(json::parse(request.body));
        return bodies;
    }

    ExportedHostState host;
    // Built from host's state, so it must be declared after host.
    SimulatedMachine machine{host.state()};
    Collector collector;
    ScopedEnvironment environment;
    LogCapture console{LogChannel::Console};
};

TEST_F(Google4AnalyticsTest, MacInfoFollowsTheHardwareReport) {
    ProcessInfo::processInfo().setOperatingSystemVersion({13, 6, 1});
    struct Case {
        const char* name;
        std::function<void()> setUp;
        Google4Analytics::MacInfo expected;
    };
    const Case cases[] = {
        {"Apple silicon", [&] { machine.setFacts({}); }, {"Mac14,7", "M1", kUUID, "13.6.1"}},
        {"Intel", [&] { machine.setFacts(intelMac()); },
         {"MacBookPro16,1", "Intel", "0B8E3C51-AF27-4D19-8E6A-93C2F4D1B706", "13.6.1"}},
        // The last matching line counts; without a colon the whole line does.
        {"odd lines",
         [&] {
             // Two lines hold "Identifier" and the board's comes last, so J413, trimmed of its tab
             // and space, wins over Mac14,2. The UUID line has no colon and is taken whole.
             machine.setOverview(
                 "Processor Name: Intel Core i5\nModel Name: MacBook Air\n"
                 "Model Identifier: Mac14,2\nBoard Identifier: \tJ413 \nHardware UUID 42\n");
         },
         {"J413", "M1", "Hardware UUID 42", "13.6.1"}},
        {"empty report", [&] { machine.setOverview(""); }, {"", "M1", "", "13.6.1"}},
    };
    for (const Case& c : cases) {
        // macInfo() hands back what was last collected, so the machine is changed and the report
        // collected again before comparing.
        c.setUp();
        Google4Analytics::collectMacInfo();
        EXPECT_EQ(Google4Analytics::macInfo(), c.expected) << c.name;
    }
}

TEST_F(Google4AnalyticsTest, AReportThatIsNotUtf8GivesUnknownsAndKeepsTheChip) {
    environment.set("LC_ALL", "C");  // so grep passes the bytes through as they are
    machine.setFacts(intelMac());
    // A readable Intel report comes first, so the chip already holds "Intel" when the unreadable
    // one arrives. The model and the UUID must not keep their earlier values but turn into the two
    // unknown texts.
    Google4Analytics::collectMacInfo();
    // The bytes ff and fe do not occur in UTF-8, and c3 opens a two-byte sequence that 28 cannot
    // continue.
    machine.setOverview("Model Identifier: Mac\xff\nProcessor Name: \xfe Intel\nHardware UUID: \xc3\x28\n");
    Google4Analytics::collectMacInfo();
    EXPECT_EQ(Google4Analytics::macInfo(), (Google4Analytics::MacInfo{"unknown", "Intel", "unknown uuid", "14.2.1"}));
}

TEST_F(Google4AnalyticsTest, BodiesForEveryKindOfParameters) {
    struct Case {
        const char* name;
        std::function<json()> build;
        json expected;
    };
    const Case cases[] = {
        {"default", [] { return Google4Analytics::defaultEventBody(); },
         bodyWith("User_Mac_Model", {{"engagement_time_msec", 10},
                                     {"session_id", kUUID},
                                     {"User_Mac_Model", "Mac14,7"},
                                     {"User_Mac_Chip", "M1"},
                                     {"User_OS_Version", "14.2.1"}})},
        {"no parameters", [] { return Google4Analytics::eventBody("Device", {}); },
         bodyWith("Device", {{"engagement_time_msec", 10}, {"session_id", kUUID}})},
        {"overrides",
         [] {
             // Given parameters win over the defaults and stay strings: engagement_time_msec
             // becomes "5" in place of the number 10.
             return Google4Analytics::eventBody(
                 "Edit_User_Label",
                 {{"action", "QXR-7"}, {"label", "Success"}, {"session_id", "S-1"}, {"engagement_time_msec", "5"}});
         },
         bodyWith("Edit_User_Label",
                  {{"engagement_time_msec", "5"}, {"session_id", "S-1"}, {"action", "QXR-7"}, {"label", "Success"}})},
    };
    for (const Case& c : cases) {
        // Cleared per case so that contains() sees this case's output alone; the two checks after
        // the loop therefore look at what the overrides case printed.
        console.clear();
        const json body = c.build();
        EXPECT_EQ(body, c.expected) << c.name;
        // The default body is not printed, the other two are. The name is wrapped in std::string
        // because comparing two char pointers would compare addresses.
        EXPECT_EQ(console.contains(body.dump()), std::string(c.name) != "default") << c.name;
    }
    EXPECT_TRUE(console.contains("action:QXR-7"));
    EXPECT_TRUE(console.contains("label:Success"));
}

TEST_F(Google4AnalyticsTest, PostsEachEventOnceAndPrintsTheOutcome) {
    LogCapture system(LogChannel::System);
    struct Case {
        int status;
        std::string answer;
        std::string printed;
    };
    // What decides in these cases is whether the answer parses as JSON: a bare 7 is a success,
    // while an empty 204 is a failure just like the 500 with plain text.
    const Case cases[] = {
        {200, R"({"validationMessages":[]})", R"(Google4Analytics success: {"validationMessages":[]})"},
        {200, "7", "Google4Analytics success: 7"},
        {204, "", "Google4Analytics failure: the answer is not JSON"},
        {500, "oops", "Google4Analytics failure: the answer is not JSON"},
    };
    std::size_t sent = 0;
    for (const Case& c : cases) {
        collector.answer(c.status, c.answer);
        Google4Analytics::sendEvent("Device", {{"action", "QXR-7"}});
        // Waiting in each round keeps the next answer() from changing the reply to a request still
        // under way.
        awaitOutcomes(++sent);
        EXPECT_TRUE(console.contains(c.printed)) << c.answer;
    }
    const auto received = collector.received();
    // One request per case, so the failed ones were not sent again.
    ASSERT_EQ(received.size(), std::size(cases));
    const auto& request = received.back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/mp/collect");
    EXPECT_EQ(request.params.size(), 2u);
    EXPECT_EQ(request.get_param_value("measurement_id"), "G-ABCDE12345");
    EXPECT_EQ(request.get_param_value("api_secret"), kSecret);
    EXPECT_EQ(request.get_header_value("Content-Type"), "application/json");
    // Comparing the text works because this json type keeps object keys sorted: equal contents
    // dump to equal strings.
    EXPECT_EQ(request.body, bodyWith("Device", {{"engagement_time_msec", 10}, {"session_id", kUUID}, {"action", "QXR-7"}})
                                .dump());
    for (const LogCapture* log : {&console, &system}) {
        EXPECT_FALSE(log->contains(kSecret));
        EXPECT_FALSE(log->contains("api_secret"));
    }
}

TEST_F(Google4AnalyticsTest, TheRequestIsOneJsonPostWithAMinuteToAnswer) {
    // The request is built and inspected but not sent, so the host needs no server behind it.
    const auto request = Google4Analytics::collectRequest(*URL::parse("https://analytics.example/mp/collect"), "{}");
    EXPECT_EQ(request.httpMethod, "POST");
    EXPECT_EQ(request.allHTTPHeaderFields, (std::map<std::string, std::string>{{"Content-Type", "application/json"}}));
    EXPECT_EQ(request.timeoutInterval, 60s);
    EXPECT_EQ(request.httpBody, "{}");
}

TEST_F(Google4AnalyticsTest, DefaultBodyWithoutParametersAndAScreenViewOnEveryAppearance) {
    // Without parameters the default body goes out, and the event name given here does not appear
    // in it.
    Google4Analytics::sendEvent("Ignored");
    Google4Analytics::sendScreenView("Main", "StatusViewController");
    Google4Analytics::sendScreenView("Main", "StatusViewController");
    awaitOutcomes(3);

    const json screenView = bodyWith("screen_view", {{"engagement_time_msec", 10},
                                                     {"session_id", kUUID},
                                                     {"screen_name", "Main"},
                                                     {"MainBack", "StatusViewController"}});
    const auto bodies = receivedBodies();
    EXPECT_EQ(bodies.size(), 3u);
    // Three requests are under way at once and may arrive in any order, so equal bodies are
    // counted instead of compared by position. The count of 2 shows that a repeated screen view is
    // not dropped.
    EXPECT_EQ(std::count(bodies.begin(), bodies.end(), screenView), 2);
    EXPECT_EQ(std::count(bodies.begin(), bodies.end(), Google4Analytics::defaultEventBody()), 1);
}

TEST_F(Google4AnalyticsTest, AnEventIsStillSentWhenTheReportCannotRun) {
    environment.set("PATH", "/usr/bin:/bin");  // no system_profiler
    Google4Analytics::sendEvent("Device", {{"action", ""}});
    awaitOutcomes(1);
    // With no report to read, the model and UUID are empty and the chip is "M1", as for an empty
    // report. The event still goes out, with empty client and session ids.
    EXPECT_EQ(Google4Analytics::macInfo(), (Google4Analytics::MacInfo{"", "M1", "", "14.2.1"}));
    EXPECT_EQ(receivedBodies(),
              std::vector<json>{bodyWith("Device", {{"engagement_time_msec", 10}, {"session_id", ""}, {"action", ""}}, "")});
}

TEST_F(Google4AnalyticsTest, NothingIsSentUnconfiguredOrUnencodable) {
    configure("");
    Google4Analytics::sendEvent("Device", {{"action", "QXR-7"}});
    // No outcome is going to be printed, so there is nothing to count; the loop runs until no work
    // is left.
    MainLoop::runUntilIdle();
    EXPECT_EQ(console.entries(), std::vector<std::string>{});  // not even a body was built

    configure(kSecret);
    // A lone ff byte makes the JSON library refuse to write the body: its error text is printed
    // and no request leaves.
    Google4Analytics::sendEvent("Device", {{"action", "QXR\xff"}});
    MainLoop::runUntilIdle();
    EXPECT_TRUE(console.contains("invalid UTF-8 byte"));
    EXPECT_EQ(collector.received().size(), 0u);
}

TEST_F(Google4AnalyticsTest, BodiesCanBeBuiltOnTwoThreadsAtOnce) {
    const auto buildSome = [] {
        // Both threads build bodies side by side, with no collectMacInfo() call beforehand. An id
        // other than kUUID would mean that one thread had read machine details the other had not
        // finished storing.
        for (int i = 0; i < 3; ++i) {
            const json body = Google4Analytics::eventBody("Device", {});
            EXPECT_EQ(body["client_id"], kUUID);
            EXPECT_EQ(body["events"][0]["params"]["session_id"], kUUID);
        }
    };
    Thread first(buildSome);
    Thread second(buildSome);
}

}  // namespace
