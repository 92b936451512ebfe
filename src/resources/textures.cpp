// The texture registry. Entries are never removed or replaced, so the sprite of a
// key keeps pointing at its texture for the whole run. Tints are kept by key apart
// from the sprites, so a run without a window still knows how each picture would look.
#include "resources/textures.h"

#include "common/render.h"
#include "resources/image_file.h"

std::map<std::string, std::unique_ptr<sf::Texture>> textures;
std::map<std::string, std::unique_ptr<sf::Sprite>> sprites;
std::map<std::string, sf::Color> spriteTints;

void loadTexture(const std::string& key, const std::string& path) {
    // A key already present keeps its entry; the new file is loaded into it.
    auto& texture = textures.emplace(key, std::make_unique<sf::Texture>()).first->second;
    // A file that cannot be read safely is reported and leaves the picture empty: it
    // draws nothing and the game goes on.
    sf::Image picture;
    if (loadPicture(path, picture)) {
        texture->loadFromImage(picture);
    }

    auto sprite = std::make_unique<sf::Sprite>();
    sprite->setTexture(*texture);
    sprites.emplace(key, std::move(sprite));
}

sf::Sprite* findSprite(const std::string& key) {
    const auto found = sprites.find(key);
    return found == sprites.end() ? nullptr : found->second.get();
}

sf::Color spriteTint(const std::string& key) {
    const auto found = spriteTints.find(key);
    return found == spriteTints.end() ? sf::Color::White : found->second;
}

void drawSprite(const std::string& key, double x, double y) {
    DrawItem item;
    item.kind = DrawPicture;
    item.key = key;
    item.x = static_cast<float>(x);
    item.y = static_cast<float>(y);
    item.color = spriteTint(key);
    draw(item);
}

void tintSprite(const std::string& key, std::uint8_t shade, std::uint8_t alpha) {
    spriteTints[key] = sf::Color(shade, shade, shade, alpha);
}
