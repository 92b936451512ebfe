// The texture registry: every picture is loaded once under a string key, with one
// ready-made sprite per key, and is afterwards drawn and tinted by that key.
#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

// Key -> texture; each texture is allocated on its own so sprites can point at it for good.
extern std::map<std::string, std::unique_ptr<sf::Texture>> textures;
// Key -> the one sprite of that key, bound to the texture of the same key.
extern std::map<std::string, std::unique_ptr<sf::Sprite>> sprites;
// Key -> the colour of the last tintSprite of that key; a key never tinted is opaque white.
extern std::map<std::string, sf::Color> spriteTints;

// Loads the picture at path under key; a second load of a key reloads its texture in place.
// Needs the window: textures live in its OpenGL context.
void loadTexture(const std::string& key, const std::string& path);
// The key's sprite, or null for a key never loaded.
sf::Sprite* findSprite(const std::string& key);
// The colour the key's picture is drawn in.
sf::Color spriteTint(const std::string& key);
// Draws the key's picture with its top-left corner at window position (x, y).
void drawSprite(const std::string& key, double x, double y);
// Gives the key's picture the colour (shade, shade, shade, alpha) for every later draw.
void tintSprite(const std::string& key, std::uint8_t shade, std::uint8_t alpha);
