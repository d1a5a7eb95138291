#pragma once

#include <string>

namespace assets {

// The burst's emitter as an XML property list naming its texture.
std::string explosionPlist(const std::string& textureFileName);

}  // namespace assets
