/*
 * Checks the plans AutoplayPlanner::NextRound returns as data, with no game running. Each round is
 * a flat list of Intent variants, and Visits folds it into one record per weapon visit so that the
 * tests can compare how hard each weapon is driven. The seeded tests look at the first round, the
 * tour, and then at the five after it; a planner counts its rounds, so the first call has to be
 * spent before the lighter rounds can be seen. The last test compares whole plans as text.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "content/automation/AutoplayPlanner.h"

namespace wb::autoplay {
namespace {

/// The lock flags of the game's data tables: the beam ship, the warship and the dragon; Saturn, Neptune
/// and Jupiter.
Locks TableLocks() {
    Locks locks;
    // The indices are list entries, the same numbers that PickWeapon and PickPlanet carry, so
    // tests can look a picked entry up here directly.
    locks.weapons[5] = locks.weapons[7] = locks.weapons[9] = true;
    locks.planets[3] = locks.planets[5] = locks.planets[7] = true;
    return locks;
}

/// One visit to a weapon: the entry picked, and what follows it up to the next pick.
struct Visit {
    int entry = -1;
    int launches = 0;
    float holdSeconds = 0.0f;
};

std::vector<Visit> Visits(const std::vector<Intent>& round) {
    std::vector<Visit> visits;
    for (const Intent& intent : round) {
        if (const auto* pick = std::get_if<PickWeapon>(&intent)) {
            // Picking the weapon already in hand continues its visit, while coming back to it
            // after another opens a new one: picks 2, 2, 5, 2 give three visits.
            if (visits.empty() || visits.back().entry != pick->entry) {
                visits.push_back({pick->entry});
            }
        } else if (visits.empty()) {
            // Intents ahead of the first pick belong to no weapon. Skipping them here also keeps
            // the branches below from calling back() on an empty vector.
            continue;
        } else if (const auto* launch = std::get_if<Launch>(&intent)) {
            // One Launch can stand for several taps, so the taps are summed; a drag counts as one
            // launch.
            visits.back().launches += launch->taps;
        } else if (std::holds_alternative<DragOnPlanet>(intent)) {
            ++visits.back().launches;
        } else if (const auto* hold = std::get_if<HoldLaser>(&intent)) {
            visits.back().holdSeconds += hold->seconds;
        }
    }
    return visits;
}

class AutoplayPlannerSeeds : public ::testing::TestWithParam<uint32_t> {};

// The tour: gameplay at once, then all ten weapons one after another, each driven harder than any later
// round drives it, before anything else; the two locked weapons back to back.
TEST_P(AutoplayPlannerSeeds, TheFirstRoundToursAllTenWeaponsBeforeAnythingElse) {
    AutoplayPlanner planner(GetParam());
    const std::vector<Intent> tour = planner.NextRound(TableLocks());
    ASSERT_FALSE(tour.empty());
    ASSERT_TRUE(std::holds_alternative<Play>(tour.front())) << Describe(tour.front());
    // The planet number indexes the lock table, so the round has to open on a planet the table
    // leaves unlocked.
    EXPECT_FALSE(TableLocks().planets[static_cast<size_t>(std::get<Play>(tour.front()).planet)]);

    const std::vector<Visit> visits = Visits(tour);
    ASSERT_GE(visits.size(), 10u);
    std::set<int> first;
    for (size_t i = 0; i < 10; ++i) {
        first.insert(visits[i].entry);
        // The laser is held rather than launched, so its visit is measured in seconds and the
        // other nine in launches.
        if (visits[i].entry == AutoplayPlanner::kLaserEntry) {
            EXPECT_GE(visits[i].holdSeconds, AutoplayPlanner::kTourHold);
        } else {
            EXPECT_GE(visits[i].launches, AutoplayPlanner::kTourLaunches) << "entry " << visits[i].entry;
        }
    }
    EXPECT_EQ(first.size(), 10u) << "the first ten visits are ten different weapons";
    EXPECT_EQ(visits[0].entry, AutoplayPlanner::kLaserEntry);

    // Nothing but weapons until the tenth visit's launches.
    size_t i = 1;
    // Starts at 1 to step over the opening Play. The count goes up on a Launch or a HoldLaser, not
    // on a pick, so the loop ends just after the tenth of those.
    for (int seen = 0; i < tour.size() && seen < 10; ++i) {
        const Intent& intent = tour[i];
        EXPECT_TRUE(std::holds_alternative<PickWeapon>(intent) || std::holds_alternative<Launch>(intent) ||
                    std::holds_alternative<HoldLaser>(intent))
            << Describe(intent);
        seen += std::holds_alternative<Launch>(intent) || std::holds_alternative<HoldLaser>(intent) ? 1 : 0;
    }
    std::vector<int> locked;
    for (const Visit& visit : visits) {
        // Keeps the first three visits to locked weapons, in visiting order. A second visit to the
        // same one would take a slot too.
        if (TableLocks().weapons[static_cast<size_t>(visit.entry)] && locked.size() < 3) {
            locked.push_back(visit.entry);
        }
    }
    ASSERT_EQ(locked.size(), 3u);
    // Gives the position of an entry's first visit. An absent entry would give visits.size(), but
    // the entries passed below were taken from visits themselves.
    const auto at = [&visits](int entry) {
        return std::find_if(visits.begin(), visits.end(),
                            [entry](const Visit& v) { return v.entry == entry; }) -
               visits.begin();
    };
    EXPECT_EQ(at(locked[1]), at(locked[0]) + 1) << "the second locked weapon right after the first";

    // The rest of the tour goes through the lists, the settings, home and a locked planet.
    bool sky = false, settings = false, home = false, lockedPlanet = false;
    for (const Intent& intent : tour) {
        sky = sky || std::holds_alternative<PickSky>(intent);
        if (const auto* s = std::get_if<Settings>(&intent)) {
            settings = true;
            home = home || s->home;
        }
        if (const auto* p = std::get_if<PickPlanet>(&intent)) {
            lockedPlanet = lockedPlanet || TableLocks().planets[static_cast<size_t>(p->entry)];
        }
    }
    EXPECT_TRUE(sky && settings && home && lockedPlanet);
}

// Later rounds visit every weapon and every planet, each visit lighter than the tour's and after the planet
// has fallen quiet.
TEST_P(AutoplayPlannerSeeds, LaterRoundsVisitEveryWeaponAndPlanetMoreLightlyThanTheTour) {
    AutoplayPlanner planner(GetParam());
    (void)planner.NextRound(TableLocks());
    for (int r = 0; r < 5; ++r) {
        // A default Locks replaces the table's, so the planner is free to reach all ten weapons
        // and nine planets.
        const std::vector<Intent> round = planner.NextRound(Locks{});
        std::set<int> weapons;
        std::set<int> planets;
        for (size_t i = 0; i < round.size(); ++i) {
            if (const auto* pick = std::get_if<PickWeapon>(&round[i])) {
                weapons.insert(pick->entry);
                // Stops the test before round[i - 1] would wrap below zero if a round began with a
                // pick.
                ASSERT_GT(i, 0u);
                EXPECT_TRUE(std::holds_alternative<Quiet>(round[i - 1])) << Describe(round[i - 1]);
            } else if (const auto* planet = std::get_if<PickPlanet>(&round[i])) {
                planets.insert(planet->entry);
            } else if (const auto* play = std::get_if<Play>(&round[i])) {
                // The planet a round opens on may come from Play alone, so it counts as visited as
                // well.
                planets.insert(play->planet);
            }
        }
        EXPECT_EQ(weapons.size(), 10u);
        EXPECT_EQ(planets.size(), 9u);
        for (const Visit& visit : Visits(round)) {
            EXPECT_LE(visit.launches, AutoplayPlanner::kMostLaunches) << "entry " << visit.entry;
            EXPECT_LE(visit.holdSeconds, AutoplayPlanner::kLongestHold);
        }
    }
    // One tour and five later rounds.
    EXPECT_EQ(planner.Rounds(), 6);
}

INSTANTIATE_TEST_SUITE_P(Seeds, AutoplayPlannerSeeds, ::testing::Values(1u, 2u, 7u, 1234u));

TEST(AutoplayPlanner, OneSeedPlansTheSameRunTwice) {
    AutoplayPlanner a(5);
    AutoplayPlanner b(5);
    AutoplayPlanner other(6);
    std::string planA, planB, planOther;
    for (int r = 0; r < 3; ++r) {
        for (const Intent& i : a.NextRound(TableLocks())) {
            // The separator keeps neighbouring descriptions apart. The three planners take turns
            // within each round, so state shared between them would show up as a difference
            // between the two equal seeds.
            planA += Describe(i) + ";";
        }
        for (const Intent& i : b.NextRound(TableLocks())) {
            planB += Describe(i) + ";";
        }
        for (const Intent& i : other.NextRound(TableLocks())) {
            planOther += Describe(i) + ";";
        }
    }
    EXPECT_EQ(planA, planB);
    // A different seed has to give a different plan; otherwise a planner that ignored its seed
    // would pass the check above.
    EXPECT_NE(planA, planOther);
}

}  // namespace
}  // namespace wb::autoplay
