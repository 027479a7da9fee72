#pragma once

namespace ombrel::widgets {

// Registers the images' resource once, before the first image is looked up. The resource
// lives in a static library: without a reference from the code that uses it, the linker
// would drop its object file, and with it every image.
void ensureImageResource();

}  // namespace ombrel::widgets
