/*
 * Plays the part of an advertising SDK inside the engine, with outcomes, delays and revenue taken
 * from `network`. Calls change a unit's state at once and queue their events through Notify; Poll
 * delivers those that are due, runs the countdown of the open advertisement and lays out the
 * banners. A full-screen unit goes from Idle through Loading and Ready to Showing and back, and
 * showing_ allows one on screen at a time. Loads fail until a well-formed key has been set and
 * initialisation has finished.
 */
#include "packages/ads/AdSdk.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace wb {
namespace {

constexpr const char* kNetworkName = "Simulated";

std::string UnitName(AdFormat format) {
    return std::string(ToString(format)) + " unit";
}

}  // namespace

AdSdk::AdSdk(AdNetworkSettings settings) : network(settings) {}

AdSdk::~AdSdk() = default;

AdSdk& AdSdk::Get() {
    Engine& engine = Engine::Get();
    if (AdSdk* sdk = engine.FindSystem<AdSdk>()) {
        return *sdk;
    }
    return engine.AddSystem<AdSdk>();
}

// Unlike Get, creates nothing: without an engine or an SDK the result is nullptr.
AdSdk* AdSdk::Find() {
    Engine* engine = Engine::Find();
    return engine == nullptr ? nullptr : engine->FindSystem<AdSdk>();
}

double AdSdk::Now() {
    return Engine::Get().time.realtimeSinceStartup;
}

// Keeps the latest kRecordedCalls calls by dropping the oldest, while callCount_ goes on counting.
// The public calls record themselves before any check, so refused ones are listed too.
void AdSdk::Record(std::string_view name, std::optional<AdFormat> format) {
    if (calls_.size() == kRecordedCalls) {
        calls_.pop_front();
    }
    calls_.push_back({std::string(name), format ? std::string(ToString(*format)) : std::string(),
                      Engine::Get().time.frameCount});
    ++callCount_;
}

// Runs nothing itself: even with no delay, the event waits for the next DeliverDue, so callers are
// not called back from inside their own call. A negative delay counts as 0.
void AdSdk::Notify(double delaySeconds, std::function<void()> deliver) {
    pending_.push_back({Now() + std::max(0.0, delaySeconds), nextOrder_++, std::move(deliver)});
}

void AdSdk::DeliverDue() {
    // A notification's handler may call the SDK again; what it causes for now is delivered in this poll.
    const double now = Now();
    // Delivers by due time, then by order of queuing: entries due at 5.0, 5.0 and 4.5, queued in
    // that order, come out third, first, second. The search starts over each time because a
    // handler may have changed the queue.
    for (;;) {
        auto due = pending_.end();
        for (auto it = pending_.begin(); it != pending_.end(); ++it) {
            if (it->due <= now && (due == pending_.end() || it->due < due->due ||
                                   (it->due == due->due && it->order < due->order))) {
                due = it;
            }
        }
        if (due == pending_.end()) {
            return;
        }
        // Taken out of the queue before the call, so that a handler that adds entries or reaches
        // DeliverDue again neither disturbs this one nor delivers it twice.
        const std::function<void()> deliver = std::move(due->deliver);
        pending_.erase(due);
        deliver();
    }
}

AdInfo AdSdk::Info(AdFormat format, const std::string& unitId, double revenue) const {
    return AdInfo{unitId, format, kNetworkName, revenue};
}

// --- the SDK ---

bool AdSdk::IsValidSdkKey(std::string_view key) {
    return key.size() == 86 && std::all_of(key.begin(), key.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_';
           });
}

// Stores the key unchecked; InitializeSdk judges it. Once initialisation has begun, a new key
// changes nothing.
void AdSdk::SetSdkKey(std::string sdkKey) {
    Record("SetSdkKey", std::nullopt);
    sdkKey_ = std::move(sdkKey);
}

void AdSdk::InitializeSdk() {
    Record("InitializeSdk", std::nullopt);
    // Stays set after initialisation finishes, so further calls do nothing. A malformed key leaves
    // it unset, and the call can be repeated with a better one.
    if (initializing_) {
        return;
    }
    if (!IsValidSdkKey(sdkKey_)) {
        Log::Error(
            "Ad SDK: the SDK key is missing or malformed (it takes 86 letters, digits, '-' or '_'); "
            "set it before initialising. The SDK stays off.");
        return;
    }
    initializing_ = true;
    Notify(network.settings.initLatencySeconds, [this] {
        // Set before the event, so that its handlers can load straight away.
        initialized_ = true;
        onSdkInitialized.Raise();
    });
}

// --- full-screen formats ---

void AdSdk::LoadInterstitial(const std::string& adUnitId) {
    Record("LoadInterstitial", AdFormat::Interstitial);
    Load(AdFormat::Interstitial, adUnitId);
}

bool AdSdk::IsInterstitialReady(const std::string& adUnitId) const {
    const auto it = units_.find({AdFormat::Interstitial, adUnitId});
    return initialized_ && it != units_.end() && it->second == UnitState::Ready;
}

void AdSdk::ShowInterstitial(const std::string& adUnitId) {
    Record("ShowInterstitial", AdFormat::Interstitial);
    Show(AdFormat::Interstitial, adUnitId);
}

void AdSdk::LoadRewardedAd(const std::string& adUnitId) {
    Record("LoadRewardedAd", AdFormat::Rewarded);
    Load(AdFormat::Rewarded, adUnitId);
}

bool AdSdk::IsRewardedAdReady(const std::string& adUnitId) const {
    const auto it = units_.find({AdFormat::Rewarded, adUnitId});
    return initialized_ && it != units_.end() && it->second == UnitState::Ready;
}

void AdSdk::ShowRewardedAd(const std::string& adUnitId) {
    Record("ShowRewardedAd", AdFormat::Rewarded);
    Show(AdFormat::Rewarded, adUnitId);
}

void AdSdk::Load(AdFormat format, const std::string& unitId) {
    if (!initialized_) {
        Notify(0.0, [this, format, unitId] { RaiseLoadFailed(format, unitId, AdErrorCode::NotInitialized); });
        return;
    }
    const UnitKey key{format, unitId};
    UnitState& state = units_[key];
    // A unit that is loading, ready or showing ignores the request without raising an event.
    if (state != UnitState::Idle) {
        return;  // one advertisement per unit at a time
    }
    state = UnitState::Loading;
    // The outcome is settled now, with the connection as it is at the request; only the news of it
    // waits for the load time.
    const AdErrorCode outcome = network.NextLoad(format, Engine::Get().GetPlatform().InternetReachable());
    Notify(network.LoadSeconds(format), [this, key, outcome] { FinishLoad(key, outcome); });
}

// The state changes before the event is raised, so a handler may show the advertisement, or load
// again after a failure, at once.
void AdSdk::FinishLoad(const UnitKey& key, AdErrorCode outcome) {
    const auto& [format, unitId] = key;
    if (outcome != AdErrorCode::None) {
        units_[key] = UnitState::Idle;
        RaiseLoadFailed(format, unitId, outcome);
        return;
    }
    units_[key] = UnitState::Ready;
    const AdInfo info = Info(format, unitId);
    if (format == AdFormat::Rewarded) {
        rewarded.onAdLoaded.Raise(info);
    } else {
        interstitial.onAdLoaded.Raise(info);
    }
}

void AdSdk::RaiseLoadFailed(AdFormat format, const std::string& unitId, AdErrorCode code) {
    const AdErrorInfo error{code, UnitName(format) + ": the load failed"};
    switch (format) {
        case AdFormat::Interstitial:
            interstitial.onAdLoadFailed.Raise(unitId, error);
            break;
        case AdFormat::Rewarded:
            rewarded.onAdLoadFailed.Raise(unitId, error);
            break;
        case AdFormat::Banner:
            banner.onAdLoadFailed.Raise(unitId, error);
            break;
    }
}

void AdSdk::RaiseDisplayFailed(AdFormat format, const std::string& unitId, AdErrorCode code) {
    const AdErrorInfo error{code, UnitName(format) + ": the advertisement could not be shown"};
    if (format == AdFormat::Rewarded) {
        rewarded.onAdDisplayFailed.Raise(Info(format, unitId), error);
    } else {
        interstitial.onAdDisplayFailed.Raise(Info(format, unitId), error);
    }
}

// Refuses in three ways. A unit that is not ready gets a log warning and no event. While another
// advertisement is open, the failure is reported but the unit stays Ready for a later try. A
// failure drawn from `network` uses the advertisement up, and the unit must load again.
void AdSdk::Show(AdFormat format, const std::string& unitId) {
    const UnitKey key{format, unitId};
    const auto unit = units_.find(key);
    if (!initialized_ || unit == units_.end() || unit->second != UnitState::Ready) {
        Log::Warning("Ad SDK: " + UnitName(format) + " has no advertisement loaded; nothing is shown");
        return;
    }
    if (showing_) {
        Notify(0.0, [this, format, unitId] {
            RaiseDisplayFailed(format, unitId, AdErrorCode::FullscreenAdAlreadyShowing);
        });
        return;
    }
    if (const AdErrorCode code = network.NextShow(format); code != AdErrorCode::None) {
        unit->second = UnitState::Idle;  // the advertisement is spent
        Notify(0.0, [this, format, unitId, code] { RaiseDisplayFailed(format, unitId, code); });
        return;
    }
    unit->second = UnitState::Showing;
    showing_ = Showing{key, Now(), network.CountdownSeconds(format), false};
    // Taps arrive in the UI's poll: what they cause is told at once.
    overlay_.Show(format, showing_->countdownSeconds,
                  {.close =
                       [this] {
                           CloseFullscreenAd();
                           DeliverDue();
                       },
                   .click =
                       [this] {
                           ClickFullscreenAd();
                           DeliverDue();
                       }});
    // Built once, so that the displayed and revenue events of a rewarded advertisement carry the
    // same revenue.
    const AdInfo impression = Info(format, unitId, network.Revenue(format));
    Notify(0.0, [this, format, impression] {
        if (format == AdFormat::Rewarded) {
            rewarded.onAdDisplayed.Raise(impression);
            rewarded.onAdRevenuePaid.Raise(impression);
        } else {
            interstitial.onAdRevenuePaid.Raise(impression);
        }
    });
}

// A 30-second countdown begun at 100 has 18 left at 112. The reward is raised when the countdown
// ends, not on closing, so an advertisement closed earlier earns none. `completed` keeps later
// polls from paying it again.
void AdSdk::RunCountdown() {
    if (!showing_) {
        return;
    }
    const double remaining = showing_->countdownSeconds - (Now() - showing_->startedAt);
    overlay_.SetRemaining(remaining);
    if (remaining > 0.0 || showing_->completed) {
        return;
    }
    showing_->completed = true;
    const auto& [format, unitId] = showing_->unit;
    if (format == AdFormat::Rewarded) {
        rewarded.onAdReceivedReward.Raise(Info(format, unitId), network.settings.reward);
    }
}

void AdSdk::ClickFullscreenAd() {
    if (!showing_) {
        return;
    }
    const auto& [format, unitId] = showing_->unit;
    if (format == AdFormat::Rewarded) {
        Notify(0.0, [this, info = Info(format, unitId)] { rewarded.onAdClicked.Raise(info); });
    }
}

void AdSdk::CloseFullscreenAd() {
    if (!showing_) {
        return;
    }
    // Copied rather than referenced, because showing_ is reset below while the queued event still
    // needs both values.
    const auto [format, unitId] = showing_->unit;
    units_[showing_->unit] = UnitState::Idle;
    showing_.reset();
    overlay_.Hide();
    Notify(0.0, [this, format, unitId] {
        if (format == AdFormat::Rewarded) {
            rewarded.onAdHidden.Raise(Info(format, unitId));
        } else {
            interstitial.onAdHidden.Raise(Info(format, unitId));
        }
    });
}

// --- banner ---

float AdSdk::GetAdaptiveBannerHeight(float widthDp) {
    // Takes 15 percent of the width within limits: 400 gives 60, 320 gives 50 instead of 48, and
    // 800 gives 90 instead of 120.
    return std::clamp(widthDp * 0.15f, 50.0f, 90.0f);
}

float AdSdk::BannerHeightPixels() {
    const Platform& platform = Engine::Get().GetPlatform();
    const float dpi = platform.Dpi() > 0.0f ? platform.Dpi() : 160.0f;
    // Converts to dp and back, at 160 dots per inch to one pixel per dp. A screen 1080 pixels wide
    // at 480 dpi is 360 dp, so the banner is 54 dp or 162 pixels high.
    return GetAdaptiveBannerHeight(platform.ScreenSize().x * 160.0f / dpi) * dpi / 160.0f;
}

void AdSdk::CreateBanner(const std::string& adUnitId, BannerPosition position) {
    Record("CreateBanner", AdFormat::Banner);
    BannerUnit& unit = banners_[adUnitId];
    // A repeated call keeps the existing strip and its position, but starts another load if the
    // last one failed or came before initialisation.
    if (!unit.view) {
        unit.view = std::make_unique<AdBannerView>();
        unit.view->Build(position, [this, adUnitId] {
            const auto it = banners_.find(adUnitId);
            if (it != banners_.end() && it->second.loaded) {
                Notify(0.0,
                       [this, info = Info(AdFormat::Banner, adUnitId)] { banner.onAdClicked.Raise(info); });
                DeliverDue();
            }
        });
        // Needed here because LayoutBanners passes over hidden strips.
        unit.view->SetHeightPixels(BannerHeightPixels());
    }
    if (!initialized_) {
        Notify(0.0, [this, adUnitId] {
            RaiseLoadFailed(AdFormat::Banner, adUnitId, AdErrorCode::NotInitialized);
        });
        return;
    }
    if (unit.loading || unit.loaded) {
        return;
    }
    unit.loading = true;
    const AdErrorCode outcome =
        network.NextLoad(AdFormat::Banner, Engine::Get().GetPlatform().InternetReachable());
    Notify(network.LoadSeconds(AdFormat::Banner),
           [this, adUnitId, outcome] { FinishBannerLoad(adUnitId, outcome); });
}

void AdSdk::FinishBannerLoad(const std::string& unitId, AdErrorCode outcome) {
    BannerUnit& unit = banners_[unitId];
    unit.loading = false;
    if (outcome != AdErrorCode::None) {
        RaiseLoadFailed(AdFormat::Banner, unitId, outcome);
        return;
    }
    unit.loaded = true;
    unit.view->SetLoaded(true);
    banner.onAdLoaded.Raise(Info(AdFormat::Banner, unitId));
    // Checked after the event, since its handler may have shown the banner. If that already paid
    // the impression, the call below does nothing.
    if (unit.view->IsVisible()) {
        PayBannerImpression(unitId, unit);
    }
}

// Reached both from showing and from loading, because either may come first; the one that
// completes the pair pays. Hiding the banner and showing it again does not pay a second time.
void AdSdk::PayBannerImpression(const std::string& unitId, BannerUnit& unit) {
    if (unit.impressionPaid || !unit.loaded) {
        return;
    }
    unit.impressionPaid = true;
    Notify(0.0, [this, info = Info(AdFormat::Banner, unitId, network.Revenue(AdFormat::Banner))] {
        banner.onAdRevenuePaid.Raise(info);
    });
}

void AdSdk::SetBannerBackgroundColor(const std::string& adUnitId, Color color) {
    Record("SetBannerBackgroundColor", AdFormat::Banner);
    if (const auto it = banners_.find(adUnitId); it != banners_.end()) {
        it->second.view->SetBackgroundColor(color);
    }
}

void AdSdk::ShowBanner(const std::string& adUnitId) {
    Record("ShowBanner", AdFormat::Banner);
    if (const auto it = banners_.find(adUnitId); it != banners_.end()) {
        it->second.view->SetVisible(true);
        PayBannerImpression(adUnitId, it->second);
    }
}

void AdSdk::HideBanner(const std::string& adUnitId) {
    Record("HideBanner", AdFormat::Banner);
    if (const auto it = banners_.find(adUnitId); it != banners_.end()) {
        it->second.view->SetVisible(false);
    }
}

const AdBannerView* AdSdk::Banner(const std::string& adUnitId) const {
    const auto it = banners_.find(adUnitId);
    return it == banners_.end() ? nullptr : it->second.view.get();
}

void AdSdk::LayoutBanners() {
    const float height = BannerHeightPixels();
    for (auto& [id, unit] : banners_) {
        // A strip hidden while the screen changes gets its new height in the first poll after it
        // is shown.
        if (unit.view->IsVisible()) {
            unit.view->SetHeightPixels(height);
        }
    }
}

// --- the frame ---

void AdSdk::Poll() {
    DeliverDue();
    RunCountdown();
    // Comes after the countdown, so that if both fall in one frame the reward is raised before the
    // advertisement closes.
    if (showing_ && Engine::Get().input.GetKeyDown(Key::Escape)) {
        CloseFullscreenAd();
        DeliverDue();
    }
    LayoutBanners();
}

}  // namespace wb
