// Reading a file that came from outside (a blueprint, a run): a regular file only, opened
// without waiting on a pipe, read whole up to a cap, and refused in one set of words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reads the regular file at path whole into bytes. Anything but a regular file, or a file of
// more than `cap` bytes, is refused before it is read, so a FIFO or a device never blocks and
// /dev/zero never fills the memory. False with `problem` in a few words: "no such file",
// "not readable (permission denied)", "not a regular file (it is a pipe)",
// "too large (a file of 70000000 bytes; at most 64 MB)", ...
bool readRegularFile(const std::string& path, std::uint64_t cap, std::vector<unsigned char>& bytes,
                     std::string& problem);
// Reads at most the first `limit` bytes of the regular file at path, for a look at what it
// is (a run's first lines, a picture's mark or header); refused like readRegularFile, a file
// of more than `cap` bytes among them, so what the start promises can be read whole later.
bool readFileStart(const std::string& path, std::size_t limit, std::string& start,
                   std::string& problem, std::uint64_t cap = UINT64_MAX);
