/*
 * Writes the rounds of play as plain lists of intents; nothing is carried out here. NextRound
 * gives a scripted tour first and shuffled rounds afterwards, and both build their list by
 * appending in the order of play. All chance comes from the one generator random_, so adding,
 * removing or reordering a draw changes everything planned after it. Describe turns an intent into
 * a short text.
 */
#include "content/automation/AutoplayPlanner.h"

#include <algorithm>
#include <numeric>

namespace wb::autoplay {

namespace {

// std::visit needs an overload for every alternative of Intent, so a new kind of intent does not
// compile until it gets one here. Lengths are cut to whole numbers, and a hold of 1.5 seconds
// reads 1500 ms.
struct Describer {
    std::string operator()(const Swipe& s) const {
        return "Swipe " + std::to_string(static_cast<int>(s.pixels));
    }
    std::string operator()(const Arrow& a) const { return a.next ? "Arrow bt_next" : "Arrow bt_prev"; }
    std::string operator()(const Play& p) const {
        return "Play planet " + std::to_string(p.planet) + (p.bySwipe ? " by swipes" : " by arrows");
    }
    std::string operator()(const PickWeapon& w) const {
        return "PickWeapon " + std::to_string(w.entry) + (w.confirm ? "" : " (cancel the popup)");
    }
    std::string operator()(const Launch& l) const { return "Launch " + std::to_string(l.taps) + " taps"; }
    std::string operator()(const HoldLaser& h) const {
        return "HoldLaser " + std::to_string(static_cast<int>(h.seconds * 1000.0f)) + " ms";
    }
    std::string operator()(const DragBeside& d) const {
        return "DragBeside " + std::to_string(static_cast<int>(d.pixels));
    }
    std::string operator()(const DragOnPlanet& d) const {
        return "DragOnPlanet " + std::to_string(static_cast<int>(d.pixels));
    }
    std::string operator()(const PickPlanet& p) const { return "PickPlanet " + std::to_string(p.entry); }
    std::string operator()(const PickSky& s) const { return "PickSky " + std::to_string(s.entry); }
    std::string operator()(const BrowseList& b) const {
        return b.planets ? "BrowseList planets" : "BrowseList skies";
    }
    std::string operator()(const Reset&) const { return "Reset"; }
    std::string operator()(const Quiet&) const { return "Quiet"; }
    std::string operator()(const Settings& s) const {
        return "Settings sound x" + std::to_string(s.soundToggles) + " vibration x" +
               std::to_string(s.vibratorToggles) + (s.home ? ", home" : ", close");
    }
};

}  // namespace

std::string Describe(const Intent& intent) {
    return std::visit(Describer{}, intent);
}

std::vector<Intent> AutoplayPlanner::NextRound(const Locks& locks) {
    ++rounds_;
    // The count already includes this call, so the tour belongs to round 1. The locks shape only
    // the tour; random rounds ignore them and leave locked planets to the driver.
    return rounds_ == 1 ? Tour(locks) : RandomRound();
}

bool AutoplayPlanner::Chance(double p) {
    // The draw lies in [0, 1), so a p of 0 never succeeds and a p of 1 always does.
    return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < p;
}

// Both ends can come up, and low must not exceed high. The two arguments need the same type,
// because a mix of int and float is ambiguous between this and the float overload.
int AutoplayPlanner::Between(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random_);
}

float AutoplayPlanner::Between(float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(random_);
}

// Returns how many launches it planned, which Extras needs to keep the visit within kMostLaunches.
int AutoplayPlanner::VisitWeapon(std::vector<Intent>& round, int entry, bool confirm) {
    round.emplace_back(PickWeapon{entry, confirm});
    if (entry == kLaserEntry) {
        // A hold launches nothing; a drag on the planet after it may burn some more.
        round.emplace_back(HoldLaser{Between(0.5f, kLongestHold)});
        return 0;
    }
    const int taps = Between(1, kMostLaunches);
    round.emplace_back(Launch{taps});
    return taps;
}

std::vector<Intent> AutoplayPlanner::Tour(const Locks& locks) {
    std::vector<Intent> round;
    // Straight into gameplay: the first interstitial is not loaded yet when the screen opens, so a later
    // change of weapon meets the change-weapon popup within the first minute.
    round.emplace_back(Play{0, false});
    round.emplace_back(PickWeapon{kLaserEntry, true});
    round.emplace_back(HoldLaser{kTourHold});

    // Holds entries 1 to kWeapons - 1 in ascending order; entry 0 is left out.
    std::vector<int> order(kWeapons - 1);
    std::iota(order.begin(), order.end(), 1);
    // The second locked weapon right after the first: the rewarded video is still reloading, so its popup
    // shows first.
    std::vector<int> locked;
    std::copy_if(order.begin(), order.end(), std::back_inserter(locked),
                 [&locks](int entry) { return locks.weapons[static_cast<size_t>(entry)]; });
    if (locked.size() >= 2) {
        order.erase(std::find(order.begin(), order.end(), locked[1]));
        // With entries 1 to 6 and 3 and 5 locked, erasing 5 and inserting it after 3 gives 1 2 3 5
        // 4 6. The position is looked up again because the erase may have invalidated earlier
        // iterators.
        order.insert(std::find(order.begin(), order.end(), locked[0]) + 1, locked[1]);
    }
    for (size_t i = 0; i < order.size(); ++i) {
        // The first entry is picked twice, once cancelling the popup and once confirming it, so
        // both answers get played.
        if (i == 0) {
            round.emplace_back(PickWeapon{order[i], false});
        }
        round.emplace_back(PickWeapon{order[i], true});
        round.emplace_back(Launch{order[i] == kMeteoriteEntry ? kTourMeteorites : kTourLaunches});
    }

    round.emplace_back(DragBeside{Between(200.0f, 400.0f)});
    round.emplace_back(DragOnPlanet{Between(150.0f, 300.0f)});
    // Adding 1 to kSkies - 1 to 2 around the ring gives any sky but 2: with five skies the draws 1
    // to 4 give 3, 4, 0 and 1.
    round.emplace_back(PickSky{(2 + Between(1, kSkies - 1)) % kSkies});
    round.emplace_back(BrowseList{true});
    std::vector<int> freePlanets;
    std::vector<int> lockedPlanets;
    for (int p = 0; p < kPlanets; ++p) {
        (locks.planets[static_cast<size_t>(p)] ? lockedPlanets : freePlanets).push_back(p);
    }
    // The draw starts at index 1 to pass over the first free planet, so it needs at least two of
    // them for a valid range.
    if (freePlanets.size() > 1) {
        round.emplace_back(PickPlanet{
            freePlanets[static_cast<size_t>(Between(1, static_cast<int>(freePlanets.size()) - 1))]});
    }
    round.emplace_back(Reset{});
    round.emplace_back(Settings{1, 1, false});
    if (!lockedPlanets.empty()) {
        round.emplace_back(PickPlanet{lockedPlanets.front()});
    }
    round.emplace_back(Settings{1, 1, true});
    // By the driver's figures a slide needs about 345 pixels (23 % of 1,500), so the first swipe
    // falls short and the second one slides.
    round.emplace_back(Swipe{-220.0f});
    round.emplace_back(Swipe{480.0f});
    round.emplace_back(Arrow{true});
    round.emplace_back(Arrow{false});
    // With at most one planet locked, freePlanets has an entry as long as there are two planets or
    // more, so back() has something to return.
    const int last = lockedPlanets.size() > 1 ? lockedPlanets[1] : freePlanets.back();
    round.emplace_back(Play{last, true});
    round.emplace_back(PickWeapon{Between(1, kWeapons - 1), true});
    round.emplace_back(Launch{1});
    return round;
}

// Each extra is decided on its own, so a visit may get several or none.
void AutoplayPlanner::Extras(std::vector<Intent>& round, int launched) {
    if (Chance(0.3)) {
        round.emplace_back(DragBeside{Between(100.0f, 500.0f)});
    }
    // A drag that starts on the planet launches too.
    if (launched < kMostLaunches && Chance(0.15)) {
        round.emplace_back(DragOnPlanet{Between(100.0f, 400.0f)});
    }
    if (Chance(0.15)) {
        round.emplace_back(PickSky{Between(0, kSkies - 1)});
    }
    if (Chance(0.1)) {
        round.emplace_back(BrowseList{Chance(0.5)});
    }
    if (Chance(0.15)) {
        round.emplace_back(Reset{});
    }
    if (Chance(0.1)) {
        // Never asks for home, so the next visit can pick its planet from the gameplay list.
        round.emplace_back(Settings{Between(0, 2), Between(0, 1), false});
    }
}

// Visits each weapon once in shuffled order, moving to a new planet before each visit while
// planets last. Beyond that, the remaining weapons are used on the last planet.
std::vector<Intent> AutoplayPlanner::RandomRound() {
    std::array<int, kWeapons> weapons{};
    std::iota(weapons.begin(), weapons.end(), 0);
    std::shuffle(weapons.begin(), weapons.end(), random_);
    std::array<int, kPlanets> planets{};
    std::iota(planets.begin(), planets.end(), 0);
    std::shuffle(planets.begin(), planets.end(), random_);

    std::vector<Intent> round;
    for (size_t i = 0; i < weapons.size(); ++i) {
        if (i < planets.size()) {
            if (Chance(0.2)) {
                // A trip home and back in through the carousel.
                round.emplace_back(Settings{Chance(0.3) ? 1 : 0, 0, true});
                if (Chance(0.5)) {
                    // These stay under the 345 pixels or so that a slide needs, so they tug at the
                    // carousel without turning it.
                    round.emplace_back(Swipe{Between(-300.0f, 300.0f)});
                }
                round.emplace_back(Play{planets[i], Chance(0.5)});
            } else {
                round.emplace_back(PickPlanet{planets[i]});
            }
        }
        // Lets the previous visit's weapons finish before the next one is picked.
        round.emplace_back(Quiet{});
        // One visit in five cancels the change-weapon popup if it appears; its launches then use
        // whichever weapon is selected.
        const int launched = VisitWeapon(round, weapons[i], Chance(0.8));
        Extras(round, launched);
    }
    return round;
}

}  // namespace wb::autoplay
