#pragma once

#include <array>

// The level map's eighteen cards in card order: card n (1 to 18) opens the activity whose
// level number is n. The activities are named here until their screens exist; their switcher
// entries join these rows then.
struct LevelCard {
    int levelNumber;
    const char* activity;  // the activity's class name
};

inline constexpr int LevelCardCount = 18;
inline constexpr int CardsPerPage = 6;
inline constexpr int LevelPageCount = LevelCardCount / CardsPerPage;

inline constexpr std::array<LevelCard, LevelCardCount> LevelCards{{
    {1, "PlayArea"},
    {2, "Alphabets"},
    {3, "Animals"},
    {4, "BirdScene"},
    {5, "CarScene"},
    {6, "Electronics"},
    {7, "Elephant"},
    {8, "Vehicals"},
    {9, "IceCreme"},
    {10, "SeeAnimal"},
    {11, "Numbers"},
    {12, "SeeBirds"},
    {13, "SmileFruite"},
    {14, "TometoScene"},
    {15, "ToyScene"},
    {16, "Vegetable"},
    {17, "SmallBig"},
    {18, "FaceAnimals"},
}};

// The row of the activity with this level number; null when there is none.
inline const LevelCard* findLevelCard(int levelNumber) {
    for (const LevelCard& card : LevelCards) {
        if (card.levelNumber == levelNumber) {
            return &card;
        }
    }
    return nullptr;
}
