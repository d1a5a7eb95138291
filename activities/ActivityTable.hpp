#pragma once

// The eighteen activities: the one list of them. The game's classes and switcher entries, the
// level map's cards and the placeholder-asset tool are all made from it. This header needs
// nothing of the engine, so tools can read it too.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

// The host request that an activity's share button makes.
enum class ShareCall { Share, RateGame };

// Everything in which one activity differs from another.
struct ActivityContent {
    int levelNumber;                   // place in the level chain: card n opens level n
    std::string_view className;        // also names the switcher entry, "On" + className
    std::string_view pictureKey;       // "Small_" / "Big_" + pictureKey + "_" + n + ".png"
    int nextLevel;                     // the completion popup's Next; 0: none, no Next item
    std::string_view revealPrefix;     // a right tap on slot k shows revealPrefix + k + ".png"
    std::optional<float> revealScale;  // none: the picture bounce runs on over the reveal
    ShareCall shareCall;
};

// ROW(class, levelNumber, pictureKey, nextLevel, revealPrefix, revealScale, shareCall), in
// level order.
#define PM_ACTIVITIES(ROW)                                             \
    ROW(PlayArea, 1, "Friute", 2, "Big_Friute_", std::nullopt, Share)  \
    ROW(Alphabets, 2, "Alphbt", 3, "Big_Alphbt_", 0.8f, Share)         \
    ROW(Animals, 3, "Animl", 4, "Big_Animl_", 0.8f, Share)             \
    ROW(BirdScene, 4, "BirdShape", 5, "Big_BirdShape_", 0.8f, Share)   \
    ROW(CarScene, 5, "CarColor", 6, "Big_CarColor_", 0.8f, Share)      \
    ROW(Electronics, 6, "Electonc", 7, "Big_Electonc_", 0.8f, Share)   \
    ROW(Elephant, 7, "Elephnt", 8, "Big_Elephnt_", 0.8f, Share)        \
    ROW(Vehicals, 8, "Vehcl", 9, "Big_Vehcl_", 0.8f, Share)            \
    ROW(IceCreme, 9, "Choko", 10, "Big_Choko_", 0.8f, Share)           \
    ROW(SeeAnimal, 10, "SeeAnml", 11, "Big_SeeAnml_", 0.8f, Share)     \
    ROW(Numbers, 11, "Numbr", 12, "Big_Numbr_", 0.8f, Share)           \
    ROW(SeeBirds, 12, "SeeBird", 13, "Big_SeeBird_", 0.8f, Share)      \
    ROW(SmileFruite, 13, "SmilFrut", 14, "Big_SmilFrut_", 0.8f, Share) \
    ROW(TometoScene, 14, "Tomto", 15, "Big_Tomto_", 0.8f, Share)       \
    ROW(ToyScene, 15, "Toy", 16, "Big_Toy_", 0.8f, Share)              \
    ROW(Vegetable, 16, "Vgtbl", 17, "Big_Vgtbl_", 0.8f, Share)         \
    ROW(SmallBig, 17, "SmlBig", 18, "Big_SmlBig_", 1.0f, Share)        \
    ROW(FaceAnimals, 18, "FaceAnimal", 0, "Full_FaceAnimal_", 1.0f, RateGame)

#define PM_ACTIVITY_CONTENT(cls, level, key, next, reveal, scale, share) \
    ActivityContent{level, #cls, key, next, reveal, scale, ShareCall::share},

inline constexpr std::array ActivityTable{PM_ACTIVITIES(PM_ACTIVITY_CONTENT)};

#undef PM_ACTIVITY_CONTENT

inline constexpr int ActivityCount = static_cast<int>(ActivityTable.size());
// Pictures of each activity: small picture k and big picture k for k = 1 to 8.
inline constexpr int PicturesPerActivity = 8;

// The row of the activity with this level number; null when there is none.
constexpr const ActivityContent* activityContent(int levelNumber) {
    if (levelNumber < 1 || levelNumber > ActivityCount) return nullptr;
    return &ActivityTable[static_cast<std::size_t>(levelNumber - 1)];
}

// The rows are in level order and each but the last leads to the one after it.
constexpr bool isLevelChain() {
    for (int i = 0; i < ActivityCount; ++i) {
        const ActivityContent& row = ActivityTable[static_cast<std::size_t>(i)];
        const int next = i + 1 < ActivityCount ? i + 2 : 0;
        if (row.levelNumber != i + 1 || row.nextLevel != next) return false;
    }
    return true;
}
static_assert(ActivityCount == 18 && isLevelChain());
