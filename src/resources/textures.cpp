// The texture registry. Entries are never removed or replaced, so the sprite of a
// key keeps pointing at its texture for the whole run.
#include "resources/textures.h"

#include "app/shell.h"

std::map<std::string, std::unique_ptr<sf::Texture>> textures;
std::map<std::string, std::unique_ptr<sf::Sprite>> sprites;

void loadTexture(const std::string& key, const std::string& path) {
    // A key already present keeps its entry; the new file is loaded into it.
    auto& texture = textures.emplace(key, std::make_unique<sf::Texture>()).first->second;
    texture->loadFromFile(path);

    auto sprite = std::make_unique<sf::Sprite>();
    sprite->setTexture(*texture);
    sprites.emplace(key, std::move(sprite));
}

// Keys are always loaded at start-up; a caller bug is ignored rather than crashing play.
static sf::Sprite* findSprite(const std::string& key) {
    const auto found = sprites.find(key);
    return found == sprites.end() ? nullptr : found->second.get();
}

void drawSprite(const std::string& key, double x, double y) {
    sf::Sprite* sprite = findSprite(key);
    if (sprite == nullptr) {
        return;
    }
    sprite->setPosition(static_cast<float>(x), static_cast<float>(y));
    window.draw(*sprite, sf::RenderStates::Default);
}

void tintSprite(const std::string& key, std::uint8_t shade, std::uint8_t alpha) {
    sf::Sprite* sprite = findSprite(key);
    if (sprite == nullptr) {
        return;
    }
    sprite->setColor(sf::Color(shade, shade, shade, alpha));
}
