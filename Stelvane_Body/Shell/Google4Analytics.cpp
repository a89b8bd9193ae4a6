/*
 * Gathers facts about the Mac, builds analytics events as JSON and posts them. A send goes to
 * post, which looks for the collection address first, then builds the body, encodes it and starts
 * the request; the outcome is only logged, so callers learn nothing of a failure. Building a body
 * refreshes the shared Mac facts under macInfoLock, and both kinds of body use the hardware UUID
 * as client and session.
 */
#include "Stelvane_Body/Shell/Google4Analytics.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NSLock.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Network/URLSession.h"
#include "Stelvane_Body/Shell/AnalyticsConfiguration.h"
#include "Stelvane_Body/Shell/ProcessInOut.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <functional>
#include <mutex>

using nlohmann::json;

namespace Google4Analytics {
namespace {

NSLock macInfoLock;
MacInfo sharedMacInfo;  // guarded by macInfoLock

const URLSession& session() {
    // Connections below TLS 1.2 are refused, and the answers are handled on the main queue.
    static const URLSession shared = [] {
        URLSessionConfiguration configuration;
        configuration.tlsMinimumSupportedProtocolVersion = TLSProtocolVersion::TLSv12;
        return URLSession(configuration, DispatchQueue::main());
    }();
    return shared;
}

bool isUtf8(const std::string& bytes) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // With no buffer ICU only measures, so valid text can end in an overflow status; only the
    // invalid-character status tells that the bytes are not UTF-8.
    u_strFromUTF8(nullptr, 0, &length, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    return status != U_INVALID_CHAR_FOUND;
}

// Without white space and line breaks at either end.
std::string trimmed(std::string_view utf8) {
    const auto text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    // Both ends move by whole code points, so a surrogate pair is not split.
    int32_t start = 0;
    int32_t end = text.length();
    while (start < end && u_isUWhiteSpace(text.char32At(start))) start = text.moveIndex32(start, 1);
    while (end > start && u_isUWhiteSpace(text.char32At(end - 1))) end = text.moveIndex32(end, -1);
    std::string result;
    text.tempSubStringBetween(start, end).toUTF8String(result);
    return result;
}

// What follows the report's last separator (all of it when there is none),
// trimmed; absent when the report is not UTF-8.
std::optional<std::string> lastField(const std::string& report, std::string_view separator) {
    if (!isUtf8(report)) return std::nullopt;
    const auto cut = report.rfind(separator);
    // A line "Model Identifier: Mac14,2" cut at ":" gives "Mac14,2"; the trim removes the space
    // and the line break.
    return trimmed(cut == std::string::npos ? std::string_view(report)
                                            : std::string_view(report).substr(cut + separator.size()));
}

// The hardware report's lines that hold `word`.
std::string hardwareLines(const char* word) {
    return processInOut({"system_profiler", "SPHardwareDataType"}, {"grep", word});
}

// The caller holds macInfoLock. Each refresh runs the hardware report three times, once for each
// word.
void refreshLocked() {
    MacInfo& mac = sharedMacInfo;
    mac.modelIdentifier = lastField(hardwareLines("Identifier"), ":").value_or("unknown");
    // Any Mac without "Intel" in its last name line counts as Apple silicon.
    const auto chip = lastField(hardwareLines("Name"), ": ").value_or("unknown");
    // An Intel Mac's report has a line "Processor Name" after "Model Name", and its processor text
    // holds the word; when the report is not UTF-8 the former chip stays.
    if (chip.find("Intel") != std::string::npos) mac.chip = "Intel";
    else if (chip != "unknown") mac.chip = "M1";
    mac.hardwareUUID = lastField(hardwareLines("UUID"), ":").value_or("unknown uuid");
    const auto version = ProcessInfo::processInfo().operatingSystemVersion();
    mac.osVersion = std::to_string(version.majorVersion) + "." + std::to_string(version.minorVersion) + "." +
                    std::to_string(version.patchVersion);
}

json bodyOf(const std::string& name, json params, const std::string& clientId) {
    json event = {{"name", name}, {"params", std::move(params)}};
    // The event goes into an explicit array because the body holds a list of events, even for one.
    return {{"client_id", clientId}, {"events", json::array({std::move(event)})}};
}

// Printing must not fail on a caller's text that is not UTF-8; sending does.
std::string printable(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

void printOutcome(const std::optional<std::string>& data, const std::optional<URLError>& error) {
    if (error) {
        Log::line("Google4Analytics failure: " + error->localizedDescription);
        return;
    }
    // With exceptions off, a text that is not JSON gives a discarded value instead of a throw.
    const auto answer = json::parse(data.value_or(""), nullptr, /*allow_exceptions=*/false);
    if (answer.is_discarded()) Log::line("Google4Analytics failure: the answer is not JSON");
    else Log::line("Google4Analytics success: " + printable(answer));
}

// Builds the body only when there is somewhere to send it.
void post(const std::function<json()>& build) {
    auto url = AnalyticsConfiguration::shared().collectURL();
    if (!url) return;
    const json event = build();
    std::string encoded;
    try {
        // Throws when a text is not UTF-8; the error is then logged and the event is not sent.
        encoded = event.dump();
    } catch (const json::exception& error) {
        Log::line(error.what());
        return;
    }
    session()
        .dataTask(collectRequest(std::move(*url), std::move(encoded)),
                  [](auto data, auto, auto error) { printOutcome(data, error); })
        ->resume();
}

}  // namespace

void sendEvent(const std::string& name, const Parameters& params) {
    // Capturing by reference works because post calls the builder before it returns.
    post([&] { return eventBody(name, params); });
}

// The name is not used: defaultEventBody sets its own.
void sendEvent(const std::string&) { post(defaultEventBody); }

void sendScreenView(const std::string& screenName, const std::string& className) {
    sendEvent("screen_view", Parameters{{"screen_name", screenName}, {"MainBack", className}});
}

void collectMacInfo() {
    std::lock_guard lock(macInfoLock);
    refreshLocked();
}

MacInfo macInfo() {
    std::lock_guard lock(macInfoLock);
    // Gives a copy of the last facts gathered, without a refresh.
    return sharedMacInfo;
}

json eventBody(const std::string& name, const Parameters& params) {
    std::unique_lock lock(macInfoLock);
    refreshLocked();
    // The UUID is copied so that the lock can be released before the logging and the building.
    const std::string uuid = sharedMacInfo.hardwareUUID;
    lock.unlock();
    json parameters = {{"engagement_time_msec", 10}, {"session_id", uuid}};
    for (const auto& [key, value] : params) {
        Log::line(key + ":" + value);
        // A caller's value replaces a default of the same key, such as session_id.
        parameters[key] = value;
    }
    json event = bodyOf(name, std::move(parameters), uuid);
    Log::line(printable(event));
    return event;
}

json defaultEventBody() {
    std::lock_guard lock(macInfoLock);
    refreshLocked();
    // A reference to the shared facts, so the lock is held until the body is built.
    const MacInfo& mac = sharedMacInfo;
    json parameters = {{"engagement_time_msec", 10},
                       {"session_id", mac.hardwareUUID},
                       {"User_Mac_Model", mac.modelIdentifier},
                       {"User_Mac_Chip", mac.chip},
                       {"User_OS_Version", mac.osVersion}};
    return bodyOf("User_Mac_Model", std::move(parameters), mac.hardwareUUID);
}

URLRequest collectRequest(URL url, std::string body) {
    URLRequest request(std::move(url));
    request.httpMethod = "POST";
    request.setValue("application/json", "Content-Type");
    request.timeoutInterval = std::chrono::seconds(60);
    request.httpBody = std::move(body);
    return request;
}

}  // namespace Google4Analytics
