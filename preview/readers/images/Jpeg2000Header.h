#pragma once
// The main header of a JPEG 2000 codestream, read before the library sees the
// bytes: what the image and tile size marker (SIZ) claims, and the coding style
// (COD, COC) that decides how many precincts and code-blocks the library sets up.
// The library allocates for every tile and component the header claims as soon as
// it reads it, and for every precinct and code-block of a tile before it decodes
// any, so a header that claims far more than any picture needs is refused from
// these few bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace preview {

// How one component is coded: its decomposition levels, code-block size exponents
// (2 to 10) and the precinct size exponents of each resolution (15: no partition).
struct Jpeg2000Coding {
  uint32_t levels = 0;
  uint32_t codeBlockWidth = 6, codeBlockHeight = 6;
  std::array<uint8_t, 33> precinctWidth{}, precinctHeight{};
  Jpeg2000Coding() { precinctWidth.fill(15), precinctHeight.fill(15); }
};

struct Jpeg2000Header {
  // The image area and the tile grid on the reference grid.
  uint32_t left = 0, top = 0, right = 0, bottom = 0;
  uint32_t tileLeft = 0, tileTop = 0, tileWidth = 0, tileHeight = 0;
  uint64_t tiles = 0;
  // From the codestream's first byte to the end of the file.
  uint64_t codestreamBytes = 0;
  // The components SIZ claims; their entries are read only up to the count the
  // caller takes.
  uint32_t claimedComponents = 0;
  // Per component: its sampling and, once the main header gave one, its coding.
  struct Component {
    uint32_t dx = 1, dy = 1;
    std::optional<Jpeg2000Coding> coding;
  };
  std::vector<Component> components;

  uint32_t Width() const { return right - left; }
  uint32_t Height() const { return bottom - top; }
};

// The codestream's main header: a bare codestream opens with SOC and SIZ; a JP2 file
// holds the codestream in its first contiguous-codestream box ("jp2c"), found by
// walking the boxes. Nothing when SIZ is missing, cut short or inconsistent (an
// empty or inverted image area or tile grid, no components, a component sampled at
// 0). The coding style is read from the main header's COD and COC markers as far as
// they can be read; a component left without one is coded as the library decides.
// Components beyond `maxComponents` are not read: a header that claims more says so
// through claimedComponents alone.
std::optional<Jpeg2000Header> ReadJpeg2000Header(const uint8_t* data, size_t size, uint32_t maxComponents);

// What the library's own bookkeeping for the header costs at most, in bytes: its
// coding parameters for every tile, and the precincts and code-blocks it sets up for
// the largest tile, coded as the main header says. Samples are not counted.
uint64_t Jpeg2000BookkeepingBytes(const Jpeg2000Header& header);

// The precinct bands and code-blocks the library sets up over every tile, one
// after another, as the main header divides them.
uint64_t Jpeg2000BookkeepingParts(const Jpeg2000Header& header);

// The decomposition levels every component has (the fewest of them): how many of
// the highest resolutions a decode may leave out.
uint32_t Jpeg2000LeastLevels(const Jpeg2000Header& header);

// The picture's size when the `reduce` highest resolutions are left out: each
// left out halves both sides.
uint32_t Jpeg2000ReducedWidth(const Jpeg2000Header& header, uint32_t reduce);
uint32_t Jpeg2000ReducedHeight(const Jpeg2000Header& header, uint32_t reduce);

// The samples a decode holds at most, in bytes: every component of the picture as
// 32-bit numbers and, when there are several tiles, the tile being decoded beside
// it; with `reduce` resolutions left out.
uint64_t Jpeg2000SampleBytes(const Jpeg2000Header& header, uint32_t reduce = 0);

// All a decode through the library's default stream takes at most, as the main
// header foresees it: the library's working memory (its stream buffer among it),
// its bookkeeping, the coded data it reads in, the samples, and the 32-bit pixels
// made from them.
uint64_t Jpeg2000DecodeBytes(const Jpeg2000Header& header, uint32_t reduce = 0);

// The time a decode takes, as the main header foresees it, in nanoseconds of an
// ordinary desktop machine: the coded data of the resolutions decoded (the
// highest holds most of it), every sample of them through the wavelet, the pixels
// made, and the library's bookkeeping set up. A header of a hundred bytes can
// foresee seconds: empty data for 16 million samples in each of four components.
uint64_t Jpeg2000DecodeWork(const Jpeg2000Header& header, uint32_t reduce = 0);

}  // namespace preview
