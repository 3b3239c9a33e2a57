// The VGA picture of the text screen as it is, for the page's tests to set beside the Linux
// program's --png: asked for by the Worker while the program waits.
#include <emscripten.h>

#include <vector>

#include "platform/host/machine/vga_picture.h"
#include "platform/host/pc.h"

extern "C" EMSCRIPTEN_KEEPALIVE const uint32_t* quorvistaPicture() {
    static std::vector<uint32_t> picture;
    picture = host::textModePicture(host::pc().vga);
    return picture.data();
}
