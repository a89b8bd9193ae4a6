/*
 * Plays the protection, password check and format side of a simulated camera by answering commands
 * from one shared State. Handlers registered with the responder own that State together with the
 * CameraSecurity object, while the clock's pending format ends hold it weakly. A host's usual path
 * is a candidate write, a read that judges it, then a command that needs the pass. Leaving the bus
 * forgets the pass, so the host must check again afterwards. The mutex guards the State's fields,
 * and methods named Locked expect the caller to hold it.
 */
#include "Simulator/CameraSecurity.h"

#include "CameraProtocol/QXRCommandSets.h"

#include <algorithm>
#include <mutex>
#include <system_error>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Kind = VendorCommand::Kind;
using Outcome = VendorAnswer::Outcome;

constexpr const char* kDefaultPassword = "Velmora1";
constexpr std::uint8_t kFormatRunning = 1;
constexpr std::uint8_t kFormatDone = 3;

// A write's payload up to its first zero byte.
std::string payloadText(const VendorCommand& command) {
    const auto end = std::ranges::find(command.data, std::uint8_t{0});
    return std::string(command.data.begin(), end);
}

// A write carries no data back; either read phase gets the one byte.
VendorAnswer byteAnswer(const VendorCommand& command, bool value) {
    VendorAnswer answer;
    if (command.kind != Kind::Write) answer.data = {static_cast<std::uint8_t>(value)};
    return answer;
}

VendorAnswer leaving() { return {.outcome = Outcome::LeaveBus}; }
// The host hears the command done before the camera goes.
VendorAnswer leavingAfterStatus() { return {.outcome = Outcome::LeaveAfterStatus}; }

// Whether the set gives the set-password command the code of the check's
// answer, so that a write of that code is a new password, not a check's candidate.
bool setPasswordHasCheckAnswerCode(std::string_view setName) {
    // The responder looks up a code under the set's own names before its aliases, so a write of a
    // shared code arrives at the QXR_GET_PWDCHECK handler and has to be sorted out there.
    const QXRCommandSets::CommandSet* set = QXRCommandSets::find(setName);
    const auto answerCode = set ? set->code("QXR_GET_PWDCHECK") : std::nullopt;
    return answerCode &&
           std::ranges::any_of(QXRCommandSets::aliasEntries(setName), [&](const QXRCommandSets::Entry& alias) {
               return alias.name == "QXR_SET_PASSWORD" && alias.code == *answerCode;
           });
}

// Matches the number anywhere in the model name, so "KV7488" counts with or without further text
// around it.
bool keepsStorageReadOnly(const std::string& model) {
    return model.find("7488") != std::string::npos || model.find("7489") != std::string::npos;
}

}  // namespace

struct CameraSecurity::State : std::enable_shared_from_this<State> {
    VendorAnswer check(const VendorCommand& command);
    VendorAnswer lockable(const VendorCommand& command);
    VendorAnswer showStorage(const VendorCommand& command);
    VendorAnswer hiddenStorage(const VendorCommand& command);
    VendorAnswer changePassword(const VendorCommand& command);
    VendorAnswer checkAnswerOrNewPassword(const VendorCommand& command);
    VendorAnswer format(const VendorCommand& command);
    VendorAnswer reboot();
    void resetAll();
    // Call with the mutex held, then pass the returned number to scheduleFormatEnd once it is
    // released.
    int startFormatLocked();  // the run whose end is awaited
    void scheduleFormatEnd(int run);
    void protect(std::string newPassword);
    // A passed check and the format allowance of a reset all last for one stay on the bus; the
    // caller holds the mutex.
    void leaveBusLocked() { verified = eraseAsked = false, candidate.reset(); }
    void finishFormat(int run);

    mutable std::mutex mutex;
    bool readOnlyModel = false;
    std::string password;
    bool encrypted = false;
    bool hidden = false;
    bool readOnly = false;
    std::optional<std::string> candidate;
    bool verified = false;  // a check passed since the camera came on the bus
    bool eraseAsked = false;  // a reset all since then, which allows a format
    std::optional<std::string> factoryPassword;
    bool resetAllErases = true;
    int failedChecks = 0;
    int formatsStarted = 0;
    std::optional<Duration> formatTime = kFormatTime;
    // 0 until a format starts, and again after a reboot.
    std::uint8_t formatState = 0;
    // Goes up with each start and each reboot, which makes earlier scheduled ends stale.
    int formatRun = 0;  // the format whose end is awaited
    std::filesystem::path volume;
};

// The caller holds the mutex. "Velmora1" on a read-only model sets all three flags, an empty
// password clears them. A passed check and a waiting candidate are left as they are.
void CameraSecurity::State::protect(std::string newPassword) {
    password = std::move(newPassword);
    encrypted = !password.empty();
    hidden = encrypted;
    readOnly = encrypted && readOnlyModel;
}

// The write takes the candidate (zeros: none); the read answers it once.
VendorAnswer CameraSecurity::State::check(const VendorCommand& command) {
    std::lock_guard lock(mutex);
    if (command.kind == Kind::Write) {
        const std::string text = payloadText(command);
        candidate = text.empty() ? std::nullopt : std::optional(text);
        return {};
    }
    // The prepare phase must not judge or use up the candidate, or the read that follows would
    // find none and answer 0.
    if (command.kind == Kind::ReadPrepare) return {};
    // Protection is not asked for here, so a check can pass on an open camera too. After zeros and
    // "Velmora1" are written, the first read answers 1; a second finds no candidate, answers 0 and
    // counts as a failed check. That failure does not withdraw the earlier pass.
    const bool right = candidate && *candidate == password && !password.empty();
    candidate.reset();
    if (right) verified = true;
    else ++failedChecks;
    return byteAnswer(command, right);
}

VendorAnswer CameraSecurity::State::lockable(const VendorCommand& command) {
    std::lock_guard lock(mutex);
    if (command.kind != Kind::Write) return byteAnswer(command, encrypted);
    const std::string text = payloadText(command);
    // A protected camera wants its exact password and an open one any non-empty text. No earlier
    // check is needed, and a refusal changes nothing and keeps the camera on the bus.
    if (encrypted ? text != password : text.empty()) return VendorAnswer::refused();
    if (encrypted) {
        // Clears the flags directly because protect("") would also wipe the password.
        encrypted = hidden = readOnly = false;  // the password is still known to the check
    } else {
        protect(text);
    }
    leaveBusLocked();
    return leaving();
}

// Only a protected camera whose password a check has passed takes a new one.
VendorAnswer CameraSecurity::State::changePassword(const VendorCommand& command) {
    std::lock_guard lock(mutex);
    if (command.kind != Kind::Write) return {};
    const std::string text = payloadText(command);
    if (!encrypted || !verified || text.empty()) return VendorAnswer::refused();
    // The flags and the passed check stay, so the camera remains protected, on the bus, and ready
    // for another change without a new check.
    password = text;
    return {};
}

// Takes no lock of its own: both targets lock the mutex, which is not recursive.
VendorAnswer CameraSecurity::State::checkAnswerOrNewPassword(const VendorCommand& command) {
    return command.kind == Kind::Write ? changePassword(command) : check(command);
}

VendorAnswer CameraSecurity::State::showStorage(const VendorCommand& command) {
    std::lock_guard lock(mutex);
    if (command.kind != Kind::Write) return byteAnswer(command, hidden);
    if (encrypted && !verified) return VendorAnswer::refused();
    // The encrypted flag stays set, so the next reboot hides the storage again.
    hidden = readOnly = false;
    leaveBusLocked();
    return leavingAfterStatus();
}

// A firmware upgrade hides the storage again with a 1; the unlock shows it with a 0.
VendorAnswer CameraSecurity::State::hiddenStorage(const VendorCommand& command) {
    // Decided before locking, since showStorage locks for itself. A write that is empty or starts
    // with another byte than 1 shows the storage.
    if (command.kind != Kind::Write || command.data.empty() || command.data[0] != 1) return showStorage(command);
    std::lock_guard lock(mutex);
    if (encrypted && !verified) return VendorAnswer::refused();
    // On an open camera this stays false, yet the camera still leaves the bus.
    hidden = encrypted;
    readOnly = encrypted && readOnlyModel;
    leaveBusLocked();
    return leavingAfterStatus();
}

VendorAnswer CameraSecurity::State::format(const VendorCommand& command) {
    int run = 0;
    {
        std::lock_guard lock(mutex);
        if (command.kind != Kind::Write) {
            VendorAnswer answer;
            answer.data = {formatState};
            return answer;
        }
        // On a protected camera either a passed check or an earlier reset all opens the way.
        if (encrypted && !verified && !eraseAsked) return VendorAnswer::refused();
        run = startFormatLocked();
    }
    // The lock has to be released by now, because scheduleFormatEnd takes it again.
    scheduleFormatEnd(run);
    return {};
}

int CameraSecurity::State::startFormatLocked() {
    ++formatsStarted;
    formatState = kFormatRunning;
    return ++formatRun;
}

// Scheduled outside the lock: the clock runs the end on its own thread.
void CameraSecurity::State::scheduleFormatEnd(int run) {
    // Read once per start, so a later setFormatTime does not move an end already scheduled. With
    // no time, the state keeps reading 1 until a reboot or another format's end.
    std::optional<Duration> takes;
    {
        std::lock_guard lock(mutex);
        takes = formatTime;
    }
    if (!takes) return;
    // A pending end does not keep the State alive; if the camera is gone by then, nothing is
    // erased.
    Clock::shared().scheduleAfter(*takes, [weak = weak_from_this(), run] {
        if (auto state = weak.lock()) state->finishFormat(run);
    });
}

void CameraSecurity::State::resetAll() {
    int run = 0;
    {
        std::lock_guard lock(mutex);
        // A protected camera returns to its factory password, or opens if it has none. An open
        // camera loses its password as well, unlike after a removal with the lockable command.
        protect(encrypted ? factoryPassword.value_or("") : "");
        candidate.reset();
        verified = false;
        eraseAsked = true;
        // Without an erase of its own, the reset leaves the format state alone; eraseAsked lets
        // the host's format through.
        if (!resetAllErases) return;
        run = startFormatLocked();
    }
    scheduleFormatEnd(run);
}

void CameraSecurity::State::finishFormat(int run) {
    std::lock_guard lock(mutex);
    // If run 1 is under way and a reboot raises the number to 2, the end of run 1 stops here: the
    // volume keeps its files and the state stays 0.
    if (run != formatRun) return;
    std::error_code ignored;
    if (!volume.empty()) {
        // Empties the folder but keeps it. A missing folder yields no entries, and the format
        // still reads as done. The mutex is held throughout, so commands and getters wait.
        for (const auto& entry : std::filesystem::directory_iterator(volume, ignored))
            std::filesystem::remove_all(entry.path(), ignored);
    }
    formatState = kFormatDone;
}

// A rebooted camera hides its storage again while it is protected.
VendorAnswer CameraSecurity::State::reboot() {
    std::lock_guard lock(mutex);
    hidden = encrypted;
    readOnly = encrypted && readOnlyModel;
    formatState = 0;
    // Abandons a format still running.
    ++formatRun;
    leaveBusLocked();
    return leaving();
}

CameraSecurity::CameraSecurity(const CameraProfile& profile) : state_(std::make_shared<State>()) {
    state_->readOnlyModel = keepsStorageReadOnly(profile.model);
    state_->password = profile.document.value("password", std::string(kDefaultPassword));
    state_->encrypted = profile.encrypted;
    // Taken from the profile's locked flag, not its encrypted one, so a camera can start protected
    // with its storage already showing.
    state_->hidden = profile.locked;
    state_->readOnly = profile.locked && state_->readOnlyModel;
    if (profile.document.contains("factoryPassword"))
        state_->factoryPassword = profile.document.at("factoryPassword").get<std::string>();
    state_->resetAllErases = profile.document.value("resetAllErases", true);
}

CameraSecurity::~CameraSecurity() = default;

// A code the set shares between a read and a write name is told apart by
// the direction: the read is the one name, the write the other.
void CameraSecurity::answer(CommandSetResponder& commands) {
    auto on = [&](std::string_view name, VendorAnswer (State::*handler)(const VendorCommand&)) {
        // Each handler shares ownership of the State, so it stays usable after the CameraSecurity
        // object is destroyed.
        commands.on(name, [state = state_, handler](const VendorCommand& command) { return (*state.*handler)(command); });
    };
    on("QXR_SET_PWDCHECK", &State::check);
    // Chosen once, at registration, from the responder's set name.
    on("QXR_GET_PWDCHECK", setPasswordHasCheckAnswerCode(commands.setName()) ? &State::checkAnswerOrNewPassword
                                                                               : &State::check);
    on("QXR_LOCKABLE", &State::lockable);
    on("QXR_IS_ENCRYPT", &State::lockable);
    on("QXR_SET_PASSWORD", &State::changePassword);
    on("QXR_HIDDENSTORAGE", &State::hiddenStorage);
    on("QXR_UNLOCK_READONLY", &State::showStorage);
    on("QXR_FORMAT_1", &State::format);
    commands.on("QXR_REBOOT", [state = state_](const VendorCommand& command) {
        return command.kind == Kind::Write ? state->reboot() : VendorAnswer{};
    });
}

void CameraSecurity::resetAll() { state_->resetAll(); }

void CameraSecurity::setVolume(std::filesystem::path volume) {
    std::lock_guard lock(state_->mutex);
    state_->volume = std::move(volume);
}

std::string CameraSecurity::password() const {
    std::lock_guard lock(state_->mutex);
    return state_->password;
}

// Acts at once without making the camera leave the bus.
void CameraSecurity::setPassword(const std::string& password) {
    std::lock_guard lock(state_->mutex);
    state_->protect(password);
}

bool CameraSecurity::isEncrypted() const {
    std::lock_guard lock(state_->mutex);
    return state_->encrypted;
}

bool CameraSecurity::isStorageHidden() const {
    std::lock_guard lock(state_->mutex);
    return state_->hidden;
}

bool CameraSecurity::isReadOnly() const {
    std::lock_guard lock(state_->mutex);
    return state_->readOnly;
}

int CameraSecurity::failedChecks() const {
    std::lock_guard lock(state_->mutex);
    return state_->failedChecks;
}

int CameraSecurity::formatsStarted() const {
    std::lock_guard lock(state_->mutex);
    return state_->formatsStarted;
}

void CameraSecurity::setFormatTime(std::optional<Duration> time) {
    std::lock_guard lock(state_->mutex);
    state_->formatTime = time;
}
