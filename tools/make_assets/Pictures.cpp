/*
 * Draws a game's pictures from code: numbered activity pictures, backgrounds, panels, buttons, and
 * characters with their parts. Each painter builds shapes, mostly scaled from the canvas size, and
 * lays them on the canvas from back to front: shadow, shaded body, rim, then details and words.
 * Functions returning a Painter only store their arguments, and the drawing happens when that
 * painter is called with a canvas. The helpers at the top supply shading and symbols. Painters
 * share no changing state, so they can run in any order, each on a fresh canvas.
 */
#include "Pictures.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "BitmapFont.hpp"

namespace assets {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
// Set at start-up by a function call, so no painter should run from another source file's static
// initialiser.
const Colour White = rgb(0xFFFFFF);
const Colour Black = rgb(0x000000);

// Mixes towards a white that has the colour's own alpha, so translucency is kept. By 0.35, a
// channel of 0.2 becomes 0.2 + 0.8 * 0.35 = 0.48.
Colour lighter(Colour c, float by = 0.35f) { return mix(c, withAlpha(White, c.a), by); }
// With the default 0.3 each colour channel is multiplied by 0.7 and alpha stays.
Colour darker(Colour c, float by = 0.3f) { return mix(c, withAlpha(Black, c.a), by); }

float widthOf(const Canvas& c) { return static_cast<float>(c.width()); }
float heightOf(const Canvas& c) { return static_cast<float>(c.height()); }

// Top-to-bottom shading between two colours over the rows top..bottom.
Paint vertical(Colour top, Colour bottom, float from, float to) {
    // Everything is captured by value, since the paint outlives this call. Rows above from get the
    // top colour and rows below to the bottom one; from and to must differ, or the division has no
    // meaning.
    return
        [=](Vec p) { return mix(top, bottom, std::clamp((p.y - from) / (to - from), 0.0f, 1.0f)); };
}

// A shape shaded from a lighter top to its colour, with a darker rim.
void solid(Canvas& c, const Sdf& shape, Colour colour, float top, float bottom, float rim) {
    c.fill(shape, vertical(lighter(colour), colour, top, bottom));
    // The rim goes on after the fill so that it covers the fill's edge. A rim of 0 leaves it out,
    // for callers that stroke in a colour of their own.
    if (rim > 0) c.stroke(shape, rim, darker(colour));
}

// Moving the sample point back by the offset moves the shape forward by it: to the right by 0.4 *
// by and down by by. Must be called before the shape is drawn. Holding the shape by reference is
// enough, as fill is done with it on return.
void dropShadow(Canvas& c, const Sdf& shape, float by) {
    c.fill([&shape, by](Vec p) { return shape(p - Vec{by * 0.4f, by}); }, rgb(0x000000, 0.25f));
}

// The outline is listed pointing right in units of size. Only x changes sign for the left arrow:
// at size 100 the tip moves from 50 right of the centre to 50 left of it.
Sdf arrow(Vec centre, float size, bool pointsLeft) {
    const float s = pointsLeft ? -size : size;
    const std::array<Vec, 7> unit = {Vec{-0.45f, -0.14f}, Vec{0.07f, -0.14f}, Vec{0.07f, -0.4f},
                                     Vec{0.5f, 0},        Vec{0.07f, 0.4f},   Vec{0.07f, 0.14f},
                                     Vec{-0.45f, 0.14f}};
    std::vector<Vec> points;
    for (Vec u : unit) points.push_back(centre + Vec{u.x * s, u.y * size});
    return grow(polygon(std::move(points)), size * 0.03f);
}

// Teeth sit every 45 degrees at 0.42 of the size from the centre, each turned to its own angle.
// They reach from 0.29 to 0.55, so their roots lie well inside the disc of 0.36 and outside the
// hole of 0.16.
Sdf gear(Vec centre, float size) {
    Sdf shape = circle(centre, 0.36f * size);
    for (int i = 0; i < 8; ++i) {
        const float a = Pi / 4 * static_cast<float>(i);
        const Vec at = centre + Vec{std::cos(a), std::sin(a)} * (0.42f * size);
        shape = unite(std::move(shape), box(at, {0.13f * size, 0.09f * size}, 0.03f * size, a));
    }
    return subtract(std::move(shape), circle(centre, 0.16f * size));
}

// The dots and bars are united into one shape, so places where they overlap are blended once.
Sdf share(Vec centre, float size) {
    const Vec from = centre + Vec{-0.3f, 0} * size;
    const Vec up = centre + Vec{0.28f, -0.32f} * size;
    const Vec down = centre + Vec{0.28f, 0.32f} * size;
    const float dot = 0.14f * size;
    return unite(unite(unite(circle(from, dot), circle(up, dot)), circle(down, dot)),
                 unite(segment(from, up, 0.09f * size), segment(from, down, 0.09f * size)));
}

// The stem stands at 0.05, just inside the right end of the head, which spans -0.27 to 0.07. The
// flag starts from the stem's top.
Sdf note(Vec centre, float size) {
    const Vec stemFoot = centre + Vec{0.05f, 0.3f} * size;
    const Vec stemTop = centre + Vec{0.05f, -0.45f} * size;
    return unite(unite(ellipse(centre + Vec{-0.1f, 0.32f} * size, 0.17f * size, 0.13f * size),
                       segment(stemFoot, stemTop, 0.08f * size)),
                 segment(stemTop, centre + Vec{0.3f, -0.2f} * size, 0.09f * size));
}

// The door is cut out rather than painted, so whatever the symbol is drawn on shows through it.
Sdf house(Vec centre, float size) {
    const std::array<Vec, 7> unit = {Vec{0, -0.48f},     Vec{0.48f, -0.04f}, Vec{0.32f, -0.04f},
                                     Vec{0.32f, 0.4f},   Vec{-0.32f, 0.4f},  Vec{-0.32f, -0.04f},
                                     Vec{-0.48f, -0.04f}};
    std::vector<Vec> points;
    for (Vec u : unit) points.push_back(centre + u * size);
    return subtract(grow(polygon(std::move(points)), 0.02f * size),
                    box(centre + Vec{0, 0.26f} * size, {0.1f * size, 0.15f * size}));
}

Sdf resetArrow(Vec centre, float size) {
    const float radius = 0.33f * size;
    const float from = -Pi / 2 + 0.7f;
    const float span = 2 * Pi - 1.3f;
    const float end = from + span;
    const Vec outward{std::cos(end), std::sin(end)};
    // The outward direction turned a quarter clockwise, which is the way the arc is heading at its
    // end: outward (1, 0) at the right gives (0, 1), down. The head's tip lies that way and its
    // base straddles the arc.
    const Vec along{-outward.y, outward.x};
    const Vec at = centre + outward * radius;
    const Sdf head = polygon(
        {at + outward * (0.18f * size), at + along * (0.2f * size), at - outward * (0.18f * size)});
    return unite(arc(centre, radius, 0.11f * size, from, span), head);
}

Sdf symbolShape(Symbol symbol, Vec centre, float size) {
    switch (symbol) {
        case Symbol::Play:
            return grow(regularPolygon(centre + Vec{0.06f * size, 0}, 0.42f * size, 3, 0),
                        0.04f * size);
        case Symbol::Heart:
            return heart(centre, 0.42f * size);
        case Symbol::Gear:
            return gear(centre, size);
        case Symbol::Share:
            return share(centre, size);
        case Symbol::Note:
        // Both notes share a shape; symbolButton adds the slash for this one.
        case Symbol::NoteOff:
            return note(centre, size);
        case Symbol::ArrowLeft:
            return arrow(centre, size, true);
        case Symbol::ArrowRight:
            return arrow(centre, size, false);
        case Symbol::House:
            return house(centre, size);
        case Symbol::Reset:
            return resetArrow(centre, size);
    }
    // Reached only by a value that is none of the cases. A circle of radius 0 keeps the function
    // returning a usable shape.
    return circle(centre, 0);
}

// Sized by the width alone, so it expects a roughly square picture. At 120 pixels the radius is
// 54, which leaves 6 at each side for the rim and the shadow. The pale ellipse comes last, as a
// gloss over the upper half.
void roundButton(Canvas& c, Colour base) {
    const Vec m = c.centre();
    const float r = 0.45f * widthOf(c);
    const Sdf face = circle(m, r);
    dropShadow(c, face, 0.03f * r);
    solid(c, face, base, m.y - r, m.y + r, 0.07f * r);
    c.fill(ellipse(m + Vec{0, -0.5f * r}, 0.6f * r, 0.3f * r), rgb(0xFFFFFF, 0.2f));
}

}  // namespace

Colour pictureColour(int index) {
    static const std::array<std::uint32_t, PictureShapeCount> Palette = {
        0xE53935, 0xFB8C00, 0xFDD835, 0x43A047, 0xEC407A, 0x1E88E5, 0x8E24AA, 0x00897B};
    // The palette repeats after PictureShapeCount entries. The index must not be negative: the
    // remainder would be negative too and the cast would turn it into a huge subscript.
    return rgb(Palette[static_cast<std::size_t>(index % PictureShapeCount)]);
}

Painter activityPicture(std::string key, int number, PictureStyle style) {
    // The painter owns its copy of the key, so it can be called after the arguments are gone, and
    // more than once.
    return [key = std::move(key), number, style](Canvas& c) {
        const float w = widthOf(c);
        const float h = heightOf(c);
        const bool big = c.width() >= 240;
        // Numbers count from 1 and shape indexes from 0. Picture 1 has shape 0 and palette colour
        // 0, while its Reveal version keeps shape 0 but takes colour 4.
        const int shapeIndex = number - 1;
        const bool reveal = style == PictureStyle::Reveal;
        // Reveal pictures take another colour and stand on a tile, so that a solved slot
        // never looks like the target or an unsolved one.
        const Colour colour = pictureColour(reveal ? number + 3 : number - 1);
        if (reveal) {
            // The tile uses very pale tints of the picture's colour, so the shape in the full
            // colour still stands out on it.
            const Sdf tile = box(c.centre(), {0.48f * w, 0.48f * h}, 0.16f * w);
            c.fill(tile, vertical(lighter(colour, 0.8f), lighter(colour, 0.55f), 0, h));
            c.stroke(tile, 0.05f * w, darker(colour, 0.15f));
        }

        // The key on a dark plate at the top: at 120 px even "FaceAnimal" fits one line.
        const int keyScale = big ? 4 : 2;
        const float keyWidth = static_cast<float>(textWidth(key) * keyScale);
        const float keyHeight = static_cast<float>(GlyphHeight * keyScale);
        // The padding shrinks for a wide key so that the plate never outgrows the picture while
        // the key itself fits: a key 118 pixels wide on a 120 pixel picture gets 1 instead of 2.
        const float pad = std::min(static_cast<float>(keyScale), (w - keyWidth) / 2);
        // A Reveal plate starts lower because the tile's top edge is at 0.02 of the height.
        const float plateTop = reveal ? 0.05f * h : 1;
        // The plate is one font pixel taller than the glyphs, shared out half above and half below
        // the text. On a plain 120 pixel picture it runs from 1 to 1 + 16 + 2 = 19.
        const float plateBottom = plateTop + keyHeight + static_cast<float>(keyScale);
        const Vec plateCentre{w / 2, (plateTop + plateBottom) / 2};
        c.fill(box(plateCentre, {keyWidth / 2 + pad, (plateBottom - plateTop) / 2},
                   static_cast<float>(keyScale)),
               rgb(0x263238, 0.85f));
        c.text({std::floor(w / 2 - keyWidth / 2), plateTop + static_cast<float>(keyScale) / 2}, key,
               keyScale, White);

        // The shape fills what the plate and the caption (at most two lines of small print)
        // leave.
        const float bandTop = plateBottom + 2;
        // Two caption lines at scale 1 make a plate of 20 pixels, one above the bottom, so 22
        // clears it. The 14 for big pictures clears a one-line plate of 11.
        const float bandBottom = h - (big ? 14.0f : 22.0f);
        // On a plain picture of 120 x 120 the band is 21..98, so the height decides: min(42, 38.5
        // - 2) = 36.5, centred on y 59.5.
        const float r = std::min(0.35f * w, (bandBottom - bandTop) / 2 - (big ? 0.05f * w : 2));
        const Vec m{w / 2, (bandTop + bandBottom) / 2};
        const Sdf shape = pictureShape(shapeIndex, m, r);
        dropShadow(c, shape, 0.02f * w);
        solid(c, shape, colour, m.y - r, m.y + r, w / 60);
        // The number sits where the shape has most room; its dark rim keeps it legible
        // where it runs over the shape's edge.
        Vec at = m;
        // These indexes follow the order of pictureShape, so reordering the shapes there means
        // changing them here.
        if (shapeIndex == 2) at = m + Vec{0, 0.3f * r};
        if (shapeIndex == 7) at = m + Vec{-0.45f * r, 0.1f * r};
        c.outlinedText(at, std::to_string(number), big ? 9 : 4, White, rgb(0x212121));
    };
}

// The capture copies the key's text although the parameter is a reference, so the painter may
// outlive the caller's string. Level numbers count from 1. Only the card's tint and the words vary
// with the level; the shape on it is always shape 0 in colour 0.
Painter levelObject(int levelNumber, const std::string& pictureKey) {
    return [=](Canvas& c) {
        const Vec m = c.centre();
        const Sdf card = box(m, {0.46f * widthOf(c), 0.46f * heightOf(c)}, 24);
        dropShadow(c, card, 3);
        solid(c, card, lighter(pictureColour(levelNumber - 1), 0.7f), 8, heightOf(c) - 8, 4);
        const Vec shapeAt{m.x, 0.38f * heightOf(c)};
        const float r = 0.24f * widthOf(c);
        solid(c, pictureShape(0, shapeAt, r), pictureColour(0), shapeAt.y - r, shapeAt.y + r, 3);
        c.label(shapeAt, std::to_string(levelNumber), 5, White);
        c.centreText({m.x, 0.75f * heightOf(c)}, pictureKey, 2, rgb(0x37474F));
    };
}

Painter gradientBackground(std::uint32_t top, std::uint32_t bottom) {
    // The height is read when the painter runs, so one painter suits any canvas size.
    return [=](Canvas& c) { c.cover(vertical(rgb(top), rgb(bottom), 0, heightOf(c))); };
}

void paintLightRays(Canvas& c) {
    const Vec m = c.centre();
    const float reach = 0.6f * heightOf(c);
    // Alpha is 0.4 at the centre and falls evenly to 0 at reach, giving 0.2 half way. The disc is
    // blended over the rays, so where they overlap the alphas build up and the middle looks
    // brightest.
    const Paint fading = [=](Vec p) {
        return rgb(0xFFFDE7, 0.4f * std::max(0.0f, 1 - length(p - m) / reach));
    };
    c.fill(rays(m, 10, 0.14f, -Pi / 2), fading);
    c.fill(circle(m, 0.18f * widthOf(c)), fading);
}

void paintShade(Canvas& c) {
    // On an empty canvas this leaves black at alpha 0.6, through which 40 percent of whatever lies
    // behind still shows.
    c.cover([](Vec) { return rgb(0x000000, 0.6f); });
}

void paintTitle(Canvas& c) {
    const Vec m = c.centre();
    // Raised by 6 pixels, as much as the shadow below it drops.
    const Sdf banner = box(m + Vec{0, -6}, {0.46f * widthOf(c), 0.36f * heightOf(c)}, 44);
    dropShadow(c, banner, 6);
    // The rim is 0 because the white stroke that follows takes its place. The shading limits are
    // fixed distances from the top and bottom, so the picture must be taller than 70 pixels.
    solid(c, banner, rgb(0x7E57C2), 30, heightOf(c) - 40, 0);
    c.stroke(banner, 8, White);
    // The word centres are 68 pixels apart and capitals at scale 7 are 49 high, so 19 pixels stay
    // free between the lines.
    c.label(m + Vec{0, -40}, "PICTURE", 7, White);
    c.label(m + Vec{0, 28}, "MATCH", 7, rgb(0xFFEB3B));
}

void paintBoard(Canvas& c) {
    const float w = widthOf(c);
    const float h = heightOf(c);
    const Sdf panel = box({w / 2, h / 2}, {w / 2 - 8, h / 2 - 8}, 40);
    c.fill(panel, vertical(rgb(0xFFFDE7), rgb(0xFFE0B2), 0, h));
    c.stroke(panel, 10, rgb(0x8D6E63));
    // The character's head: its eye and trunk pictures are placed over it at the top left.
    const Colour skin = rgb(0x90A4AE);
    // Drawn before the circle, which reaches x 174 and so covers this ellipse's left part,
    // starting at 128. The shading limits are each shape's own top and bottom, here 100 - 64 and
    // 100 + 64; they must move with the shape. These positions are fixed pixels, unlike the
    // panel's.
    solid(c, ellipse({178, 100}, 50, 64), darker(skin, 0.15f), 36, 164, 4);
    solid(c, circle({92, 105}, 82), skin, 23, 187, 4);
}

void paintRayCircle(Canvas& c) {
    const Vec m = c.centre();
    const float r = 0.48f * widthOf(c);
    const auto fade = [=](Vec p, float strength) {
        // Full strength up to 0.6 of the radius, then an even fall to 0 at the rim. At 0.8 of the
        // radius, 0.2 / 0.4 leaves half the strength.
        return strength * std::clamp((r - length(p - m)) / (0.4f * r), 0.0f, 1.0f);
    };
    c.fill(circle(m, r), [=](Vec p) { return rgb(0xFFB300, fade(p, 0.8f)); });
    c.fill(intersect(rays(m, 16, Pi / 16, -Pi / 2), circle(m, r)),
           [=](Vec p) { return rgb(0xFFF59D, fade(p, 0.9f)); });
    c.fill(circle(m, 0.3f * r), rgb(0xFFF8E1, 0.6f));
}

void paintPanel(Canvas& c) {
    const Vec m = c.centre();
    const Sdf panel = box(m, {0.47f * widthOf(c), 0.45f * heightOf(c)}, 36);
    dropShadow(c, panel, 6);
    // Dark, so that the popup's white caption reads on it.
    c.fill(panel, vertical(rgb(0x7E57C2), rgb(0x4527A0), 0, heightOf(c)));
    c.stroke(panel, 10, rgb(0xFFD54F));
    c.stroke(box(m, {0.47f * widthOf(c) - 16, 0.45f * heightOf(c) - 16}, 24), 2,
             rgb(0xFFD54F, 0.5f));
}

void paintLevelCard(Canvas& c) {
    const Vec m = c.centre();
    const Sdf card = box(m, {0.46f * widthOf(c), 0.46f * heightOf(c)}, 30);
    dropShadow(c, card, 6);
    // Filled and stroked separately because solid would derive the rim from the fill, and this
    // card has a blue rim on near white.
    c.fill(card, vertical(White, rgb(0xE1F5FE), 0, heightOf(c)));
    c.stroke(card, 8, rgb(0x1E88E5));
}

void paintLevelPlate(Canvas& c) {
    const Vec m = c.centre();
    const Sdf plate = box(m, {0.47f * widthOf(c), 0.42f * heightOf(c)}, 30);
    dropShadow(c, plate, 3);
    solid(c, plate, rgb(0x43A047), 4, heightOf(c) - 4, 4);
}

void paintStar(Canvas& c) {
    const Vec m = c.centre() + Vec{0, 1};
    const float r = 0.46f * widthOf(c);
    const Sdf shape = star(m, r, 0.45f * r, 5);
    c.fill(shape, vertical(rgb(0xFFF176), rgb(0xFBC02D), m.y - r, m.y + r));
    c.stroke(shape, 2, rgb(0xF57F17));
}

void paintParticleDot(Canvas& c) {
    const Vec m = c.centre();
    const float r = 0.5f * widthOf(c);
    c.cover([=](Vec p) {
        // Squaring makes the glow drop quickly: half way out it is 0.5 * 0.5 = 0.25. It reaches 0
        // at the sides of a square picture, so no straight edge shows.
        const float fall = std::max(0.0f, 1 - length(p - m) / r);
        return rgb(0xFFFFFF, fall * fall);
    });
}

Painter symbolButton(std::uint32_t colour, Symbol symbol) {
    return [=](Canvas& c) {
        roundButton(c, rgb(colour));
        const Vec m = c.centre();
        const float size = 0.62f * widthOf(c);
        c.fill(symbolShape(symbol, m, size), White);
        // The white bar goes under the thinner red one and leaves a border of 0.035 of the size on
        // each side, which sets the slash off from the button.
        if (symbol == Symbol::NoteOff) {
            const Vec a = m + Vec{-0.34f, -0.34f} * size;
            const Vec b = m + Vec{0.34f, 0.34f} * size;
            c.fill(segment(a, b, 0.16f * size), White);
            c.fill(segment(a, b, 0.09f * size), rgb(0xD32F2F));
        }
    };
}

Painter wordButton(std::uint32_t colour, std::string word) {
    return [colour, word = std::move(word)](Canvas& c) {
        roundButton(c, rgb(colour));
        // The scale is a whole number that grows with the button: 190 pixels give 5, 120 give 3,
        // and anything below 114 gives 2. The word is not shrunk to fit, so it has to be short.
        c.label(c.centre(), word, std::max(2, c.width() / 38), White);
    };
}

void paintPinkBox(Canvas& c) {
    const Sdf square = box(c.centre(), {0.45f * widthOf(c), 0.45f * heightOf(c)}, 18);
    c.fill(square, vertical(rgb(0xFCE4EC), rgb(0xF8BBD0), 0, heightOf(c)));
    c.stroke(square, 6, rgb(0xEC407A));
}

void paintWrongBox(Canvas& c) {
    const Vec m = c.centre();
    // One half-size, taken from the width, serves both directions, so the box stays square on an
    // oblong canvas.
    const float half = 0.45f * widthOf(c);
    const Sdf square = box(m, {half, half}, 18);
    solid(c, square, rgb(0xE53935), m.y - half, m.y + half, 6);
    const float arm = 0.45f * half;
    c.fill(unite(segment(m + Vec{-arm, -arm}, m + Vec{arm, arm}, 0.22f * half),
                 segment(m + Vec{arm, -arm}, m + Vec{-arm, arm}, 0.22f * half)),
           White);
}

void paintRightBox(Canvas& c) {
    const Vec m = c.centre();
    const float half = 0.45f * widthOf(c);
    const Colour green = rgb(0x43A047);
    // Only a frame is drawn, so the inside stays transparent and whatever lies under this picture
    // remains visible. The box is drawn in by 5, half the stroke's width.
    c.stroke(box(m, {half - 5, half - 5}, 18), 10, green);
    // A badge of radius 22 centred 28 pixels from the top and right edges, which leaves 6 pixels
    // for its white ring.
    const Vec badge{widthOf(c) - 28, 28};
    c.fill(circle(badge, 22), green);
    c.stroke(circle(badge, 22), 3, White);
    // The tick's two bars share the point (-3, 9), so they join without a gap.
    c.fill(unite(segment(badge + Vec{-11, 0}, badge + Vec{-3, 9}, 6),
                 segment(badge + Vec{-3, 9}, badge + Vec{12, -9}, 6)),
           White);
}

// Drawn from back to front: tail, body, wing, head, beak, eye. All coordinates are fixed pixels
// reaching to about x 157, so a larger canvas leaves the bird at its top left and a smaller one
// cuts it off.
void paintBird(Canvas& c) {
    const Colour feathers = rgb(0x29B6F6);
    c.fill(polygon({{10, 50}, {44, 64}, {12, 82}}), darker(feathers));
    solid(c, ellipse({72, 68}, 48, 32), feathers, 36, 100, 3);
    c.fill(ellipse({62, 68}, 24, 13), darker(feathers, 0.2f));
    solid(c, circle({118, 46}, 24), feathers, 22, 70, 3);
    c.fill(polygon({{138, 39}, {157, 48}, {138, 57}}), rgb(0xFFA000));
    c.fill(circle({124, 40}, 5), Black);
    c.fill(circle({125.5f, 38.5f}, 1.6f), White);
}

void paintHouse(Canvas& c) {
    // The chimney comes first so that the roof, drawn later, overlaps its lower end. The roof in
    // turn ends at 98, five pixels below the top of the walls.
    c.fill(box({135, 48}, {10, 22}), rgb(0x6D4C41));
    solid(c, box({90, 143}, {62, 50}), rgb(0xFFF3E0), 93, 193, 3);
    solid(c, polygon({{10, 98}, {90, 18}, {170, 98}}), rgb(0xE53935), 18, 98, 3);
    c.fill(box({90, 165}, {16, 28}, 3), rgb(0x8D6E63));
    c.fill(box({130, 128}, {15, 15}, 2), rgb(0x81D4FA));
    c.stroke(box({130, 128}, {15, 15}, 2), 3, White);
}

void paintParachute(Canvas& c) {
    const Vec top{100, 105};
    const Vec basket{100, 218};
    for (float x : {14.0f, 57.0f, 100.0f, 143.0f, 186.0f}) {
        // The cords run down to y 206, two pixels inside the basket's top at 204. Canopy and
        // basket are drawn afterwards and cover the ends.
        c.fill(segment({x, 105}, basket + Vec{0, -12}, 2), rgb(0x5D4037));
    }
    // The second shape is the half-plane above y 105: the value is negative there and grows by one
    // per pixel, as fill needs. Cut with it, the circle becomes a dome.
    const Sdf canopy = intersect(circle(top, 88), [](Vec p) { return p.y - 105; });
    const std::array<Colour, 3> stripes = {rgb(0xE53935), White, rgb(0xFDD835)};
    c.fill(canopy, [&](Vec p) {
        // Above the centre atan2 runs from -Pi at the left to 0 at the right, so adding Pi gives
        // 0..Pi. Split into six sectors of 30 degrees, it shows the three colours twice. Up and
        // left at 45 degrees, a is Pi / 4, which is sector 1 and white.
        const float a = std::atan2(p.y - top.y, p.x - top.x) + Pi;
        return stripes[static_cast<std::size_t>(static_cast<int>(a / (Pi / 6)) % 3)];
    });
    c.stroke(canopy, 3, rgb(0xB71C1C));
    solid(c, box(basket, {20, 14}, 4), rgb(0x8D6E63), 204, 232, 3);
}

void paintTiger(Canvas& c) {
    const Colour fur = rgb(0xFB8C00);
    // The ears are drawn before the head, which covers their lower inner parts.
    for (float x : {48.0f, 152.0f}) {
        solid(c, circle({x, 58}, 26), fur, 32, 84, 3);
        c.fill(circle({x, 58}, 13), rgb(0xFFCC80));
    }
    solid(c, circle({100, 115}, 78), fur, 37, 193, 3);
    // The side stripes mirror each other about x 100, the middle of the head: 80 pairs with 120,
    // 26 with 174 and 28 with 172. Moving one means moving its partner.
    const std::array<std::pair<Vec, Vec>, 7> stripes = {
        std::pair{Vec{100, 42}, Vec{100, 68}},  std::pair{Vec{80, 46}, Vec{86, 66}},
        std::pair{Vec{120, 46}, Vec{114, 66}},  std::pair{Vec{26, 108}, Vec{50, 114}},
        std::pair{Vec{28, 130}, Vec{50, 130}},  std::pair{Vec{174, 108}, Vec{150, 114}},
        std::pair{Vec{172, 130}, Vec{150, 130}}};
    for (const auto& [a, b] : stripes) c.fill(segment(a, b, 7), rgb(0x3E2723));
    c.fill(ellipse({100, 150}, 40, 28), rgb(0xFFF3E0));
    for (float x : {72.0f, 128.0f}) {
        c.fill(circle({x, 100}, 12), White);
        c.fill(circle({x + 2, 101}, 6.5f), Black);
    }
    c.fill(grow(polygon({{89, 133}, {111, 133}, {100, 146}}), 1), rgb(0x5D4037));
    // Angles from 0 to Pi run along the lower half, as y points down. Starting at 0.2 and sweeping
    // Pi - 0.4 trims both ends equally, and the two arcs of radius 8 meet near x 100, under the
    // nose.
    c.fill(arc({92, 150}, 8, 2.5f, 0.2f, Pi - 0.4f), rgb(0x5D4037));
    c.fill(arc({108, 150}, 8, 2.5f, 0.2f, Pi - 0.4f), rgb(0x5D4037));
}

void paintOpenEye(Canvas& c) {
    const Vec m = c.centre();
    // The same 26 by 17 ellipse as in paintClosedEye, so on canvases of one size the two can be
    // exchanged without the outline jumping.
    c.fill(ellipse(m, 26, 17), White);
    c.stroke(ellipse(m, 26, 17), 2.5f, rgb(0x37474F));
    c.fill(circle(m + Vec{2, 1}, 9), Black);
    c.fill(circle(m + Vec{5, -3}, 3), White);
}

void paintClosedEye(Canvas& c) {
    const Vec m = c.centre();
    // The lid has the skin colour of the head in paintBoard, so it blends in there; the two must
    // be changed together.
    c.fill(ellipse(m, 26, 17), rgb(0x90A4AE));
    // The arc's centre is 10 above the middle, so its lowest point is 22 - 10 = 12 below it. The
    // lashes start near that curve and spread outwards by 1.3.
    c.fill(arc(m + Vec{0, -10}, 22, 3, 0.35f, Pi - 0.7f), rgb(0x37474F));
    for (float x : {-12.0f, 0.0f, 12.0f}) {
        c.fill(segment(m + Vec{x, 10}, m + Vec{x * 1.3f, 16}, 2), rgb(0x37474F));
    }
}

// Four bars follow the path, each thinner than the one before. Thickness i belongs to the bar from
// point i to point i + 1, so there must be one thickness fewer than points.
void paintTrunk(Canvas& c) {
    const Colour skin = rgb(0x90A4AE);
    const std::array<Vec, 5> path = {Vec{60, 8}, Vec{56, 60}, Vec{58, 105}, Vec{72, 135},
                                     Vec{96, 146}};
    const std::array<float, 4> thickness = {56, 46, 36, 26};
    Sdf shape = segment(path[0], path[1], thickness[0]);
    for (std::size_t i = 1; i < thickness.size(); ++i) {
        // The bars are united before painting, so that the stroke follows the outside of the whole
        // trunk and not every joint.
        shape = unite(std::move(shape), segment(path[i], path[i + 1], thickness[i]));
    }
    c.fill(shape, skin);
    c.stroke(shape, 3, darker(skin));
    for (std::size_t i = 1; i < 4; ++i) {
        const Vec at = path[i];
        // A crease at each inner joint reaches 0.35 of the thickness to either side, so it stays
        // inside the trunk: 16.1 of the 23 pixels available at the first one.
        const float half = thickness[i] * 0.35f;
        c.fill(segment(at + Vec{-half, -2}, at + Vec{half, 2}, 2), darker(skin));
    }
}

}  // namespace assets
