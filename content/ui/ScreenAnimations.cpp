/*
 * Builds the screens' Show and Hide clips in code and puts them on an Animator. Each clip function
 * sets the name and length, and EaseOut fills its tracks with keys over that same length.
 * AddStates then takes a pair and may make "Show" the default state. The clip names matter, since
 * that default is chosen by name.
 */
#include "content/ui/ScreenAnimations.h"

#include <array>

#include "engine/anim/Animator.h"
#include "engine/scene/Node.h"

namespace wb::anim {

void EaseOut(AnimationTrack& track, Vec3 from, Vec3 to, float seconds, float start) {
    // Enough keys that the linear pieces read as one smooth curve at 60 frames per second.
    constexpr std::array<float, 8> kSteps{0.0f, 0.08f, 0.18f, 0.3f, 0.45f, 0.6f, 0.8f, 1.0f};
    for (const float s : kSteps) {
        // Most of the change comes early: at s = 0.3 the value has already covered about 66% of
        // the way.
        const float eased = 1.0f - (1.0f - s) * (1.0f - s) * (1.0f - s);
        track.Key(start + s * seconds, glm::mix(from, to, eased));
    }
}

std::shared_ptr<AnimationClip> PopupShow(const std::string& panelPath) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Show";
    clip->length = kShowSeconds;
    EaseOut(clip->AddTrack("", AnimProperty::Alpha), Vec3(0.0f), Vec3(1.0f), kShowSeconds);
    EaseOut(clip->AddTrack(panelPath, AnimProperty::LocalScale), Vec3(0.86f), Vec3(1.0f), kShowSeconds);
    return clip;
}

std::shared_ptr<AnimationClip> PopupHide(const std::string& panelPath, const std::string& hiddenEvent) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Hide";
    clip->length = kHideSeconds;
    EaseOut(clip->AddTrack("", AnimProperty::Alpha), Vec3(1.0f), Vec3(0.0f), kHideSeconds);
    EaseOut(clip->AddTrack(panelPath, AnimProperty::LocalScale), Vec3(1.0f), Vec3(0.9f), kHideSeconds);
    // The event sits at the clip's very end; any earlier and the popup could vanish before its
    // fade is done.
    clip->AddEvent(kHideSeconds, hiddenEvent);
    return clip;
}

// Give PanelHide the same `place` and `lift`, so that hiding ends where the next show begins.
std::shared_ptr<AnimationClip> PanelShow(Vec2 place, float lift) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Show";
    clip->length = kShowSeconds;
    EaseOut(clip->AddTrack("", AnimProperty::AnchoredPosition), Vec3(place + Vec2(0.0f, lift), 0.0f),
            Vec3(place, 0.0f), kShowSeconds);
    EaseOut(clip->AddTrack("", AnimProperty::Alpha), Vec3(0.0f), Vec3(1.0f), kShowSeconds);
    return clip;
}

std::shared_ptr<AnimationClip> PanelHide(Vec2 place, float lift) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Hide";
    clip->length = kHideSeconds;
    EaseOut(clip->AddTrack("", AnimProperty::AnchoredPosition), Vec3(place, 0.0f),
            Vec3(place + Vec2(0.0f, lift), 0.0f), kHideSeconds);
    EaseOut(clip->AddTrack("", AnimProperty::Alpha), Vec3(1.0f), Vec3(0.0f), kHideSeconds);
    clip->AddEvent(kHideSeconds, "DisableSelf");
    return clip;
}

void AddStates(Node& node, std::shared_ptr<AnimationClip> show, std::shared_ptr<AnimationClip> hide,
               bool showOnEnable) {
    auto& animator = node.AddComponent<Animator>();
    animator.settings.updateMode = Animator::UpdateMode::UnscaledTime;
    animator.AddState(std::move(show)).AddState(std::move(hide));
    // Otherwise the default state is left as it was, and showing is up to the caller.
    if (showOnEnable) {
        animator.settings.defaultState = "Show";
    }
}

}  // namespace wb::anim
