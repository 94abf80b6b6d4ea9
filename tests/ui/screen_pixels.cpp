// Writes a rectangle of an X screen, as shown, to standard output as a binary PPM image: what
// a user sees of a window on that screen, or of a nested compositor's output.
// Usage: screen_pixels X Y WIDTH HEIGHT (on the display DISPLAY names)
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kExitShown = 0;
constexpr int kExitNoImage = 1;
constexpr int kUsageError = 2;
constexpr int kTrueColourBytes = 4;  // blue, green, red and a byte unused, on a 24-bit screen

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 5) {
        std::fputs("usage: screen_pixels X Y WIDTH HEIGHT\n", stderr);
        return kUsageError;
    }
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
    const int width = std::atoi(argv[3]), height = std::atoi(argv[4]);
    if (width <= 0 || height <= 0)
        return kUsageError;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return kExitNoImage;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_get_image_cookie_t cookie =
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, int16_t(x), int16_t(y), uint16_t(width),
                      uint16_t(height), ~0u);
    const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
        xcb_get_image_reply(connection, cookie, nullptr), &std::free);
    const int length = reply ? xcb_get_image_data_length(reply.get()) : 0;
    if (!reply || reply->depth != 24 || length < width * height * kTrueColourBytes) {
        xcb_disconnect(connection);
        return kExitNoImage;
    }
    const uint8_t* data = xcb_get_image_data(reply.get());
    std::string image = "P6\n" + std::to_string(width) + ' ' + std::to_string(height) + "\n255\n";
    for (int i = 0; i < width * height; ++i) {
        const uint8_t* pixel = data + i * kTrueColourBytes;
        image += {char(pixel[2]), char(pixel[1]), char(pixel[0])};
    }
    std::fwrite(image.data(), 1, image.size(), stdout);
    xcb_disconnect(connection);
    return kExitShown;
}
