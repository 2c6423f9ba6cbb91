/*
 * Builds the node trees of the home screen, the gameplay screen and three popups in code, and
 * registers each builder under its resource name. Small helpers lay out the common parts:
 * ScreenRoot makes the stretched root, the bands hold the header and footer, and ListPanel,
 * PopupPanel and SwitchRow make repeated pieces. Each builder also adds the behaviour that runs
 * its screen. Animation clips refer to nodes by path, so the names given here tie the clips to the
 * tree.
 */
#include "content/ui/GameScreens.h"

#include <array>
#include <string>

#include "content/ui/ButtonTick.h"
#include "content/ui/ListEntries.h"
#include "content/ui/ScreenAnimations.h"
#include "content/ui/UiKit.h"
#include "content/ui/WidthFit.h"
#include "engine/scene/Resources.h"
#include "engine/scene/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UIRect.h"
#include "game/ui/PopupChangeWeapon.h"
#include "game/ui/PopupSetting.h"
#include "game/ui/PopupVideoNotAvaiable.h"
#include "game/ui/UIGameplay.h"
#include "game/ui/UIHome.h"
#include "game/util/AnimationTriggerBaseEvent.h"
#include "game/util/AutoDisable.h"

namespace wb::ui {

namespace {

// Anchors and pivots are fractions of the parent with y pointing up, so an offset from kTop is
// negative to go down. Where the two anchors differ, the size is added to the span between them: a
// width of -80 on a stretched, centred box leaves 40 free on each side.
constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Vec2 kTop{0.5f, 1.0f};
constexpr Vec2 kBottom{0.5f, 0.0f};

/// A screen's root: stretched over its canvas (the popup manager fills the canvas with it).
Node& ScreenRoot(Template& t) {
    Node& root = t.Root();
    auto& rect = root.AddComponent<UIRect>();
    rect.SetAnchors({0, 0}, {1, 1});
    // Can be added before the buttons exist, because it searches for them in its Start and not
    // here.
    root.AddComponent<ButtonTick>();
    return root;
}

/// A band across the top of the screen, `height` tall: the header, moved below a notch at run time.
Node& TopBand(Node& parent, std::string name, float height) {
    return Rect(parent, std::move(name), {0, 1}, {1, 1}, kTop, {0, 0}, {0, height});
}

// A band across the bottom, raised by `y`: the home footer with 60 and 600 covers 60 to 660 above
// the screen's lower edge.
Node& BottomBand(Node& parent, std::string name, float y, float height) {
    return Rect(parent, std::move(name), {0, 0}, {1, 0}, kBottom, {0, y}, {0, height});
}

/// A square icon button with a glyph and, under it, a small caption.
Node& IconButton(Node& parent, std::string name, Vec2 anchor, Vec2 position, std::string glyph,
                 std::string caption) {
    // The anchor serves as the pivot too, which keeps a corner button inside its corner: {0, 1}
    // with {30, -30} puts the button's top left corner 30 in and 30 down.
    Node& button = Rect(parent, std::move(name), anchor, anchor, anchor, position, {170, 170});
    Panel(button, kPanelLight, 44);
    button.AddComponent<Button>();
    // The glyph's box is 40 shorter than the button and moved up by 18, to make room for the
    // caption along the lower edge.
    BoldLabel(Rect(button, "txt_icon", {0, 0}, {1, 1}, kCentre, {0, 18}, {0, -40}), std::move(glyph), 84);
    Label(Rect(button, "txt_label", {0, 0}, {1, 0}, kBottom, {0, 8}, {0, 44}), std::move(caption), 30,
          TextAnchor::MiddleCenter, kTextDim);
    return button;
}

// --- home -------------------------------------------------------------------------------------------

void BuildHome(Template& t) {
    Node& root = ScreenRoot(t);
    auto show = std::make_shared<AnimationClip>();
    show->name = "Show";
    show->length = anim::kShowSeconds;
    // An empty path animates the root itself. "footer/bt_play" is looked up by node name, so it
    // must keep matching the footer and play button made below.
    anim::EaseOut(show->AddTrack("", AnimProperty::Alpha), Vec3(0.0f), Vec3(1.0f), anim::kShowSeconds);
    anim::EaseOut(show->AddTrack("footer/bt_play", AnimProperty::LocalScale), Vec3(0.8f), Vec3(1.0f),
                  anim::kShowSeconds);
    auto hide = std::make_shared<AnimationClip>();
    hide->name = "Hide";
    hide->length = anim::kShowSeconds;
    anim::EaseOut(hide->AddTrack("", AnimProperty::Alpha), Vec3(1.0f), Vec3(0.0f), anim::kShowSeconds);
    // Hide starts from the scale that Show ends with, so the play button does not jump; it swells
    // to 1.15 while the screen fades.
    anim::EaseOut(hide->AddTrack("footer/bt_play", AnimProperty::LocalScale), Vec3(1.0f), Vec3(1.15f),
                  anim::kShowSeconds);
    // Placed at the clip's very end, so the game is entered only after the fade has run its full
    // length.
    hide->AddEvent(anim::kShowSeconds, "EnterGame");
    anim::AddStates(root, show, hide, false);
    root.AddComponent<UIHome>();

    Node& header = TopBand(root, "header", 360);
    BoldLabel(Rect(header, "txt_title", {0, 1}, {1, 1}, kTop, {0, -70}, {-80, 150}), "WORLDBREAKER", 120,
              TextAnchor::MiddleCenter, kOrange);
    Label(Rect(header, "txt_hint", {0, 1}, {1, 1}, kTop, {0, -230}, {-80, 80}),
          "Swipe or use the arrows to pick a planet", 48, TextAnchor::MiddleCenter, kTextDim);

    // The arrow points to where the next planet comes from: "bt_next" brings the lower index in from the
    // left, "bt_prev" the higher one from the right.
    // In a wide window the arrows stay beside the planet rather than at the far edges.
    Node& arrows = Rect(root, "arrows", kCentre, kCentre, kCentre, {0, 0}, {2100, 200});
    auto& fit = arrows.AddComponent<WidthFit>();
    fit.maxWidth = 2100;
    fit.margin = 80;
    // With the pivot on its outer edge and no offset, each arrow lies wholly inside the row: at a
    // width of 2100, "bt_next" covers 0 to 170 and "bt_prev" 1930 to 2100.
    PillButton(arrows, "bt_next", {0, 0.5f}, {0, 0}, {170, 170}, kPanel, "\u25C0", 72, kText)
        .GetComponent<UIRect>()
        ->settings.pivot = {0, 0.5f};
    PillButton(arrows, "bt_prev", {1, 0.5f}, {0, 0}, {170, 170}, kPanel, "\u25B6", 72, kText)
        .GetComponent<UIRect>()
        ->settings.pivot = {1, 0.5f};

    Node& footer = BottomBand(root, "footer", 60, 600);
    // Starts empty, as the name depends on the chosen planet. Its box covers 420 to 580 above the
    // footer's lower edge, just clear of the badge, which ends at 316 + 86 = 402.
    BoldLabel(Rect(footer, "txt_name_planet", {0, 0}, {1, 0}, kBottom, {0, 420}, {-80, 160}), "", 130);
    Node& badge = Rect(footer, "go_ads", kBottom, kBottom, kBottom, {0, 316}, {640, 86});
    // The radius is half the badge's height of 86, which gives round ends. The badge is no pointer
    // target, so it cannot take a tap.
    Panel(badge, kVideo, 43).settings.raycastTarget = false;
    BoldLabel(Stretch(badge, "txt_ads"), "\u25B6 Watch a video to unlock", 44);
    PillButton(footer, "bt_play", kBottom, {0, 50}, {640, 210}, kOrange, "PLAY", 100);
}

// --- gameplay ---------------------------------------------------------------------------------------

/// A list panel below the header: a title, "bt_hide", and a horizontal scroll view with "Content".
Node& ListPanel(Node& header, std::string name, std::string title, float y, float listWidth) {
    // The panel is 40 wider than the list and the scroll view below is 40 narrower than the panel,
    // so the view comes out at exactly `listWidth`: nine planets give 1620 in a panel of 1660.
    Node& panel = Rect(header, std::move(name), kTop, kTop, kTop, {0, y}, {listWidth + 40, 380});
    Panel(panel, kPanel, 40);
    panel.AddComponent<WidthFit>().maxWidth = listWidth + 40;
    // Both clips are given the resting place used for the panel's rect above. Move one without the
    // others and the panel would settle somewhere else than where it was laid out.
    anim::AddStates(panel, anim::PanelShow({0, y}, 90), anim::PanelHide({0, y}, 90), false);
    panel.AddComponent<AnimationTriggerBaseEvent>();
    Label(Rect(panel, "txt_title", {0, 1}, {1, 1}, {0, 1}, {40, -22}, {-200, 80}), std::move(title), 50,
          TextAnchor::MiddleLeft, kTextDim);
    // The top right pivot makes the offset count from the button's own corner: 14 in from the
    // panel's right edge and 10 below its top.
    PillButton(panel, "bt_hide", {1, 1}, {-14, -10}, {120, 120}, kPanelLight, "\u2715", 56, kText)
        .GetComponent<UIRect>()
        ->settings.pivot = {1, 1};
    Node& view = Rect(panel, "scroll", {0, 0}, {1, 1}, {0.5f, 0}, {0, 16}, {-40, -140});
    auto& scroll = view.AddComponent<ScrollRect>();
    // The view takes the pointer between entries too, so a drag anywhere over the list scrolls it.
    auto& hit = view.AddComponent<Image>();
    // Fully transparent: the image serves as a hit area and shows nothing.
    hit.settings.color = Color(0.0f);
    // Begins with no width, pinned to the view's left edge and as tall as the view. The left pivot
    // makes it grow to the right once it gets its width.
    Node& content = Rect(view, "Content", {0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {0, 0});
    scroll.settings.content = content.GetComponent<UIRect>();
    // Hidden until the screen opens the list.
    panel.SetActive(false);
    return panel;
}

void BuildGameplay(Template& t) {
    Node& root = ScreenRoot(t);
    root.AddComponent<UIGameplay>();

    Node& header = TopBand(root, "header", 420);
    // The bar is only a backdrop and leaves the pointer to what lies beneath it.
    Panel(Stretch(header, "img_bar"), Color(0.05f, 0.06f, 0.12f, 0.72f), 0).settings.raycastTarget = false;
    IconButton(header, "bt_setting", {0, 1}, {30, -30}, "\u2699", "Settings").GetComponent<UIRect>()->settings.pivot =
        {0, 1};
    IconButton(header, "bt_reset", {1, 1}, {-30, -30}, "\u27F3", "Reset").GetComponent<UIRect>()->settings.pivot = {1,
                                                                                                           1};
    BoldLabel(Rect(header, "txt_name_planet", kTop, kTop, kTop, {0, -45}, {640, 140}), "", 96);
    // This button and the next are 420 wide with centres 460 apart, which leaves a gap of 40
    // between them.
    PillButton(header, "bt_change_planet", kTop, {-230, -250}, {420, 130}, kPanelLight, "Planets \u25BE", 50,
               kText);
    PillButton(header, "bt_change_background", kTop, {230, -250}, {420, 130}, kPanelLight, "Skies \u25BE", 50,
               kText);
    // As wide as the nine planets and six skies the game ships (the screen sets the lists' widths).
    ListPanel(header, "containPlanet", "Choose a planet", -400, 9 * 180.0f);
    // Both lists open in the same place, 400 to 780 below the header's top. They are children of
    // the header, so they follow when it is moved below a notch.
    ListPanel(header, "containBackground", "Choose a sky", -400, 6 * 165.0f);

    Node& footer = BottomBand(root, "footer", 24, 470);
    // A cell is an entry plus 10, which becomes the gap between neighbours, since each entry is
    // set 5 in from its cell's left edge.
    constexpr float kCell = kWeaponEntryWidth + 10.0f;
    Node& tray =
        Rect(footer, "img_tray", kBottom, kBottom, kBottom, {0, 0}, {5 * kCell + 24, 2 * kCell + 24});
    // Unlike the header's bar, the tray takes the pointer, so a touch that lands between two
    // weapons does not reach what is behind it. It is 24 larger than the grid each way, a margin
    // of 12 all round.
    Panel(tray, Color(0.08f, 0.1f, 0.19f, 0.9f), 44).settings.raycastTarget = true;
    Node& weapons =
        Rect(footer, "containWeapons", kBottom, kBottom, kBottom, {0, 12}, {5 * kCell, 2 * kCell});
    // The ten weapons in two rows of five: every name readable and every target a thumb wide, also on a
    // narrow phone.
    for (int i = 0; i < 10; ++i) {
        // The index is part of the node's name, so the names run from "bt_weapon_0" to
        // "bt_weapon_9".
        Node& copy = weapons.CreateChild("bt_weapon_" + std::to_string(i));
        BuildWeaponEntry(copy);
        // Read after BuildWeaponEntry and used without a null check, so that builder has to leave
        // a UIRect on the node.
        auto* rect = copy.GetComponent<UIRect>();
        rect->SetAnchors({0, 1}, {0, 1});
        rect->settings.pivot = {0, 1};
        // Counted from the grid's top left corner, hence the negative y. The integer division
        // picks the row: entry 7 is in column 2 of row 1, at x = 2 * kCell + 5 and y = -kCell - 5.
        rect->SetAnchoredPosition(
            {static_cast<float>(i % 5) * kCell + 5, -static_cast<float>(i / 5) * kCell - 5});
    }

    Node& loading = Stretch(root, "go_loading");
    // The veil covers the whole screen and takes the pointer, so nothing under it can be pressed
    // while it shows.
    Panel(loading, Color(0.02f, 0.03f, 0.07f, 0.55f), 0).settings.raycastTarget = true;
    Node& chip = Rect(loading, "img_chip", kCentre, kCentre, kCentre, {0, 0}, {520, 140});
    Panel(chip, kPanel, 70).settings.raycastTarget = false;
    Label(Stretch(chip, "txt_loading"), "Loading...", 56, TextAnchor::MiddleCenter, kText);
    auto& autoDisable = loading.AddComponent<AutoDisable>();
    // The same delay and time-scale setting as the home scene's first-loading panel. Like that
    // one, it starts inactive and has to be switched on.
    autoDisable.timeDelay = 0.35f;
    autoDisable.ignoreTimescale = true;
    loading.SetActive(false);
}

// --- popups -----------------------------------------------------------------------------------------

/// A popup's root with its backdrop, its animator ("Hide" ends in DespawnSelf) and its centred panel.
Node& PopupPanel(Template& t, float height, std::string title, bool showOnEnable) {
    // Returns the panel, not the root: callers put their content in the panel but add the popup's
    // behaviour to `t.Root()`. The clips find the panel by the name "panel", so the node below
    // must keep it.
    Node& root = ScreenRoot(t);
    anim::AddStates(root, anim::PopupShow("panel"), anim::PopupHide("panel", "DespawnSelf"), showOnEnable);
    root.AddComponent<AnimationTriggerBaseEvent>();
    // The dimmed backdrop takes the pointer, which keeps touches beside the panel from the screen
    // behind.
    Panel(Stretch(root, "img_dim"), kDim, 0).settings.raycastTarget = true;
    Node& panel = Rect(root, "panel", kCentre, kCentre, kCentre, {0, 0}, {960, height});
    Panel(panel, kPanel, 56);
    BoldLabel(Rect(panel, "txt_title", {0, 1}, {1, 1}, kTop, {0, -40}, {-160, 110}), std::move(title), 76);
    return panel;
}

void Body(Node& panel, std::string text, float y) {
    // With `y` at -170 the text covers 170 to 370 below the panel's top: under the title, which
    // ends at 150, and, in a panel 640 tall, above buttons that begin at 420.
    Label(Rect(panel, "txt_body", {0, 1}, {1, 1}, kTop, {0, y}, {-140, 200}), std::move(text), 50,
          TextAnchor::MiddleCenter, kTextDim);
}

/// A settings row: the caption on the left, a switch on the right whose direct child "active" shows on.
void SwitchRow(Node& panel, std::string name, std::string caption, float y) {
    Node& row = Rect(panel, std::move(name), kTop, kTop, kTop, {0, y}, {820, 170});
    Panel(row, kPanelLight, 44);
    // The whole row is the button, not just the switch. The parts of the switch are therefore no
    // pointer targets, so that a tap on them counts for the row.
    row.AddComponent<Button>();
    Label(Rect(row, "txt_label", {0, 0}, {1, 1}, {0, 0.5f}, {50, 0}, {-300, 0}), std::move(caption), 60,
          TextAnchor::MiddleLeft, kText);
    Node& off = Rect(row, "img_off", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-30, 0}, {230, 110});
    Panel(off, Color(0.1f, 0.12f, 0.2f, 1.0f), 55).settings.raycastTarget = false;
    // The knob is 90 high in a track of 110, leaving 10 around it. It sits left for off and right
    // for on, and the word is shifted 44 towards the side the knob leaves free.
    Panel(Rect(off, "img_knob", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {10, 0}, {90, 90}), kTextDim, 45)
        .settings.raycastTarget = false;
    BoldLabel(Rect(off, "txt_off", {0, 0}, {1, 1}, kCentre, {44, 0}, {-100, 0}), "OFF", 38,
              TextAnchor::MiddleCenter, kTextDim);
    // Made after "img_off" with the same place and size, so it covers the off look when shown.
    // Only this node has to be switched; "img_off" stays as it is.
    Node& on = Rect(row, "active", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-30, 0}, {230, 110});
    Panel(on, kGreen, 55).settings.raycastTarget = false;
    Panel(Rect(on, "img_knob", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-10, 0}, {90, 90}), kText, 45)
        .settings.raycastTarget = false;
    BoldLabel(Rect(on, "txt_on", {0, 0}, {1, 1}, kCentre, {-44, 0}, {-100, 0}), "ON", 38,
              TextAnchor::MiddleCenter, kInk);
}

void BuildSettings(Template& t) {
    // This popup passes true for `showOnEnable`; the other two pass false.
    Node& panel = PopupPanel(t, 860, "Settings", true);
    t.Root().AddComponent<PopupSetting>();
    PillButton(panel, "bt_close", {1, 1}, {-24, -24}, {130, 130}, kPanelLight, "\u2715", 60, kText)
        .GetComponent<UIRect>()
        ->settings.pivot = {1, 1};
    // The rows are 170 tall and 200 apart, so they cover 190 to 360 and 390 to 560 below the
    // panel's top. "bt_home" follows from 620 to 790, which leaves 70 of the panel's 860 below it.
    SwitchRow(panel, "bt_sound", "\u266A  Sound", -190);
    SwitchRow(panel, "bt_vibrator", "\u224B  Vibration", -390);
    PillButton(panel, "bt_home", kTop, {0, -620}, {620, 170}, kOrange, "\u2302  Home", 64)
        .GetComponent<UIRect>()
        ->settings.pivot = kTop;
}

void BuildChangeWeapon(Template& t) {
    Node& panel = PopupPanel(t, 640, "Change weapon?", false);
    t.Root().AddComponent<PopupChangeWeapon>();
    Body(panel, "A short ad plays when you switch weapons.", -170);
    // The two buttons are 380 wide with centres 440 apart, a gap of 60. The bottom pivot makes
    // them stand 60 above the panel's lower edge.
    PillButton(panel, "bt_cancel", kBottom, {-220, 60}, {380, 160}, kPanelLight, "Cancel", 60, kText)
        .GetComponent<UIRect>()
        ->settings.pivot = kBottom;
    PillButton(panel, "bt_ok", kBottom, {220, 60}, {380, 160}, kGreen, "Switch", 60)
        .GetComponent<UIRect>()
        ->settings.pivot = kBottom;
}

void BuildVideoNotAvailable(Template& t) {
    Node& panel = PopupPanel(t, 640, "No video right now", false);
    t.Root().AddComponent<PopupVideoNotAvaiable>();
    Body(panel, "There is no video to watch at the moment. Please try again in a little while.", -170);
    PillButton(panel, "bt_ok", kBottom, {0, 60}, {480, 160}, kOrange, "OK", 64)
        .GetComponent<UIRect>()
        ->settings.pivot = kBottom;
}

}  // namespace

// Templates are found by these exact strings, so a key, "UI/PopupSettting" included, can change
// only together with the code that loads it.
void RegisterGameScreens(ResourceRegistry& resources) {
    RegisterListEntries(resources);
    resources.RegisterTemplate("UI/UIHome", BuildHome);
    resources.RegisterTemplate("UI/UIGameplay", BuildGameplay);
    resources.RegisterTemplate("UI/PopupSettting", BuildSettings);
    resources.RegisterTemplate("UI/PopupChangeWeapon", BuildChangeWeapon);
    resources.RegisterTemplate("UI/PopupVideoNotAvailable", BuildVideoNotAvailable);
}

}  // namespace wb::ui
