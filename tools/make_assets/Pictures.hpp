#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Canvas.hpp"

namespace assets {

// Draws one picture into a canvas of the picture's size; the caption comes afterwards.
using Painter = std::function<void(Canvas&)>;

// The colour of picture n of every activity (index n - 1); reveal pictures use another
// index.
Colour pictureColour(int index);

// Target and small pictures are Plain; Reveal is what a solved slot shows instead when it
// is a picture of its own.
enum class PictureStyle { Plain, Reveal };
// Picture `number` (1 to 8) of the activity with picture key `key`: the number's shape and
// colour, the number large on it and the key on a plate at the top.
Painter activityPicture(std::string key, int number, PictureStyle style);
Painter levelObject(int levelNumber, const std::string& pictureKey);

Painter gradientBackground(std::uint32_t top, std::uint32_t bottom);
void paintLightRays(Canvas& canvas);
void paintShade(Canvas& canvas);
void paintTitle(Canvas& canvas);
void paintBoard(Canvas& canvas);
void paintRayCircle(Canvas& canvas);
void paintPanel(Canvas& canvas);
void paintLevelCard(Canvas& canvas);
void paintLevelPlate(Canvas& canvas);
void paintStar(Canvas& canvas);
void paintParticleDot(Canvas& canvas);

enum class Symbol { Play, Heart, Gear, Share, Note, NoteOff, ArrowLeft, ArrowRight, House, Reset };
Painter symbolButton(std::uint32_t colour, Symbol symbol);
Painter wordButton(std::uint32_t colour, std::string word);

void paintPinkBox(Canvas& canvas);
void paintWrongBox(Canvas& canvas);
void paintRightBox(Canvas& canvas);

void paintBird(Canvas& canvas);
void paintHouse(Canvas& canvas);
void paintParachute(Canvas& canvas);
void paintTiger(Canvas& canvas);
void paintOpenEye(Canvas& canvas);
void paintClosedEye(Canvas& canvas);
void paintTrunk(Canvas& canvas);

}  // namespace assets
