#pragma once

#include "engine/Geometry.hpp"
#include "sdl/TextureCopy.hpp"

namespace host {

// Where a copy of w x h content (y up) carried by m onto a target of targetWidth x
// targetHeight pixels (y down) lands: `dst` in whole pixels when it is neither turned nor
// mirrored, else `dstF`, `angle` and `flip` with `turned` set. False when it lands nowhere
// on the target or has no size.
bool placeCopy(const engine::Affine& m, float w, float h, float targetWidth, float targetHeight,
               TextureCopy& copy);

}  // namespace host
