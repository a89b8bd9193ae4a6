/*
 * Answers what the status view needs to know about one camera: names, firmware state and picture.
 * init ties a parameter record to the command dictionary of its model, and the getters read the
 * record afresh at each call. Firmware questions go to FirmwareAnswers, and judging a version may
 * also start a release notes refresh in the background. Some getters also update the process-wide
 * current model name or firmware version.
 */
#include "Stelvane_Body/Device/StatusModel.h"

#include "Platform/AppKit/NSImage.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/UnicodeText.h"
#include "Stelvane_Body/Common/LocalizedString.h"
#include "Stelvane_Body/Device/FirmwareAnswers.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "CameraProtocol/QXRModels.h"
#include "Stelvane_Body/Device/ReleaseNotesRefreshRule.h"

#include <string_view>
#include <utility>

namespace {

struct Pair {
    std::string_view key;
    std::string_view value;
};

// Each family named here needs a row in kImageByFamily to have a picture: KV7426 leads to QXRALW
// and on to img_Status_QXRAL.
constexpr Pair kFamilyByModel[] = {
    {"QXRAL", "QXRALV"},  {"QXRALW", "QXRALW"}, {"KV7426", "QXRALW"}, {"KV7428", "QXRALX"},
    {"KV7429", "QXRALY"}, {"QXRDU", "QXRDUV"},  {"QXRIS", "QXRISV"},  {"QXREMV", "QXREMV"},
    {"KV7482", "QXREMV"}, {"KV7486", "QXREMV"}, {"KV7488", "QXREMV"}, {"KV7489", "QXREMV"},
    {"QXRKEV", "QXRKEV"}, {"KV7472", "QXRKEV"}, {"KV7476", "QXRKEV"}, {"KV7434", "QXRMOV"},
    {"KV7454", "QXRHOV"}, {"KV7452", "QXRHOV"},
};

constexpr Pair kImageByFamily[] = {
    {"QXRALV", "img_Status_QXRAL"}, {"QXRALW", "img_Status_QXRAL"}, {"QXRALX", "img_Status_QXRAL"},
    {"QXRALY", "img_Status_QXRAL"}, {"QXRDUV", "img_Status_QXRDU"}, {"QXREMV", "img_Status_QXREM"},
    {"QXRISV", "img_Status_QXRIS"}, {"QXRKEV", "img_Status_QXRKE"}, {"QXRMOV", "img_Status_QXRMO"},
    {"QXRHOV", "img_Status_QXRHO"},
};

template <std::size_t N>
std::optional<std::string_view> lookUp(const Pair (&table)[N], std::string_view key) {
    for (const auto& pair : table)
        if (pair.key == key) return pair.value;
    return std::nullopt;
}

}  // namespace

std::optional<StatusModel> StatusModel::init(const std::string& key) {
    auto record = parametersForKey(key);
    if (!record) return std::nullopt;
    auto [model, cut] = readFields(*record, [](const auto& r) { return std::pair(r.ModelName, r.cut); });
    if (!model) return std::nullopt;
    // The command cache must have been filled before this, otherwise no set is found and no model
    // is made.
    auto commands = QXRCommand::commandDictionary(QXRModels::commandSetName(*model, cut));
    if (!commands) return std::nullopt;
    return StatusModel(std::move(record), std::move(*commands));
}

std::string StatusModel::serial() const {
    return UnicodeText::uppercased(readFields(*parameters_, [](const auto& r) { return r.UID.value_or(""); }));
}

std::string StatusModel::modelName() const {
    auto name = readFields(*parameters_, [](const auto& r) { return r.ModelName; });
    // A side effect that modelFamily, latestFirmwareVersion and isLatestFirmware share, as they
    // call this method; a missing name is stored as empty.
    currentModelName() = name.value_or("");
    return currentModelName();
}

std::string StatusModel::modelFamily() const {
    // An unlisted model gives "Not Support", which has no row in the image table, so
    // statusProductImage returns null for it.
    return std::string(lookUp(kFamilyByModel, modelName()).value_or("Not Support"));
}

std::string StatusModel::latestFirmwareVersion() const {
    return FirmwareAnswers::shared()->newestVersion(modelName());
}

std::string StatusModel::firmwareVersion() const {
    auto version = readFields(*parameters_, [](const auto& r) { return r.FWVersion; });
    // Returns before currentFWVersion is set, so that keeps its earlier value.
    if (!version) return LocalizedString::Msg::text("Please update firmware.");
    currentFWVersion() = *version;
    return FirmwareAnswers::shared()->displayVersion(*version);
}

bool StatusModel::isLatestFirmware() const {
    auto version = readFields(*parameters_, [](const auto& r) { return r.FWVersion; });
    // An unread version counts as latest and leaves the refresh rule untouched.
    if (!version) return true;
    const bool customerEdition =
        version->find("I0919") != std::string::npos || version->find("I0823") != std::string::npos;
    const std::string model = modelName();
    // A version containing either text is latest without FirmwareAnswers being asked.
    const bool latest = customerEdition || FirmwareAnswers::shared()->isLatest(model, *version);
    if (ReleaseNotesRefreshRule::shared().judged(model, latest)) {
        // The block captures nothing, so it may outlive this object. The outcome is recorded
        // before the notice is posted; a failure posts nothing and makes the next judgement ask
        // again.
        DispatchQueue::global().async([] {
            const bool current = FirmwareAnswers::shared()->refreshReleaseNotes();
            ReleaseNotesRefreshRule::shared().refreshed(current);
            if (current) postReleaseNotesDidGet();
        });
    }
    return latest;
}

std::shared_ptr<const NSImage> statusProductImage(const std::string& family) {
    auto asset = lookUp(kImageByFamily, family);
    return asset ? NSImage::imageNamed(std::string(*asset)) : nullptr;
}
