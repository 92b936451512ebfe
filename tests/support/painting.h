// Painting blueprints for the level tests: pixels listed by place and colour, runs of one
// colour along a row, and a canvas with those pixels on it.
#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Image.hpp>
#include <initializer_list>
#include <vector>

// One pixel of a blueprint, by column and row.
struct TilePixel {
    unsigned column, row;
    sf::Color colour;
};

// A blueprint of the canvas colour everywhere except the listed pixels.
sf::Image paint(unsigned width, unsigned height, const std::vector<TilePixel>& pixels,
                sf::Color canvas = sf::Color::White);
// A horizontal run of one colour in one row, columns from..to.
std::vector<TilePixel> run(unsigned from, unsigned to, unsigned row, sf::Color colour);
// The parts one after another.
std::vector<TilePixel> join(std::initializer_list<std::vector<TilePixel>> parts);
