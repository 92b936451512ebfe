// png_check: reads each picture named on the command line through the game's own PNG
// reader and prints one line for it: its size, how much of it is opaque, and whether its
// corners are see-through. The install tests tell a real icon from an empty or broken file.
#include "resources/image_file.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        sf::Image image;
        std::string problem;
        if (!readPngFile(argv[i], image, problem)) {
            std::fprintf(stderr, "%s\n", describeImageProblem(argv[i], problem).c_str());
            status = 1;
            continue;
        }
        const unsigned width = image.getSize().x;
        const unsigned height = image.getSize().y;
        unsigned long opaque = 0;
        for (unsigned y = 0; y < height; ++y) {
            for (unsigned x = 0; x < width; ++x) {
                opaque += image.getPixel(x, y).a == 255 ? 1 : 0;
            }
        }
        bool clearCorners = width > 0 && height > 0 && image.getPixel(0, 0).a == 0 &&
                            image.getPixel(width - 1, 0).a == 0 &&
                            image.getPixel(0, height - 1).a == 0 &&
                            image.getPixel(width - 1, height - 1).a == 0;
        unsigned long pixels = static_cast<unsigned long>(width) * height;
        std::printf("%ux%u opaque=%lu%% corners=%s\n", width, height,
                    pixels == 0 ? 0 : opaque * 100 / pixels, clearCorners ? "clear" : "filled");
    }
    return status;
}
