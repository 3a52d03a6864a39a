#pragma once

// Writers for the palette bitmap formats the program's art is stored in: 8-bit DIBs (plain or
// RLE8-compressed) and 4-bit icons. Plain C++ so that the tests can check the encoder without
// going through the art generator.

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace quillet::art {

// One palette entry; the file stores it as blue, green, red, reserved.
struct Rgb
{
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// An image of palette indices, top row first (the files store rows bottom-up).
struct IndexedImage
{
    int width = 0;
    int height = 0;
    std::vector<Rgb> palette;
    std::vector<std::uint8_t> pixels; // width * height, row-major from the top
    // Icons only: true where the pixel is see-through (AND mask bit set).
    std::vector<bool> transparent;
};

namespace detail {

inline void put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
}

inline void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

inline int runLength(std::span<const std::uint8_t> row, std::size_t at)
{
    std::size_t end = at + 1;
    while (end < row.size() && row[end] == row[at] && end - at < 255)
        ++end;
    return static_cast<int>(end - at);
}

inline void putEncodedRun(std::vector<std::uint8_t>& out, int count, std::uint8_t value)
{
    out.push_back(static_cast<std::uint8_t>(count));
    out.push_back(value);
}

// BITMAPINFOHEADER (40 bytes) followed by the palette, padded with black to `colours` entries.
inline void putInfoHeader(std::vector<std::uint8_t>& out, int width, int storedHeight, int bpp,
                          std::uint32_t compression, std::uint32_t imageSize,
                          const std::vector<Rgb>& palette, int colours)
{
    if (static_cast<int>(palette.size()) > colours)
        throw std::invalid_argument("palette larger than the bit depth allows");
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(storedHeight));
    put16(out, 1);
    put16(out, static_cast<std::uint32_t>(bpp));
    put32(out, compression);
    put32(out, imageSize);
    put32(out, 3780); // 96 dpi in pixels per metre
    put32(out, 3780);
    put32(out, static_cast<std::uint32_t>(colours));
    put32(out, 0);
    for (int i = 0; i < colours; ++i) {
        const Rgb c = i < static_cast<int>(palette.size()) ? palette[i] : Rgb{};
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
}

inline void checkImage(const IndexedImage& image, int maxColours)
{
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height)
        throw std::invalid_argument("pixel count does not match the size");
    for (std::uint8_t p : image.pixels)
        if (p >= maxColours || p >= image.palette.size())
            throw std::invalid_argument("pixel index outside the palette");
}

} // namespace detail

inline constexpr std::uint32_t kBiRgb = 0;
inline constexpr std::uint32_t kBiRle8 = 1;

// RLE8 bits of a whole image: rows bottom-up, each closed by end-of-line (00 00) except the
// last, which is closed by end-of-bitmap (00 01). Repeats of two or more pixels become encoded
// runs; stretches of mixed pixels become absolute runs, which the format only allows from three
// pixels up and which are padded to an even byte count.
inline std::vector<std::uint8_t> encodeRle8(std::span<const std::uint8_t> pixels, int width,
                                            int height)
{
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * height)
        throw std::invalid_argument("pixel count does not match the size");
    std::vector<std::uint8_t> out;
    for (int y = height - 1; y >= 0; --y) {
        const auto row = pixels.subspan(static_cast<std::size_t>(y) * width, width);
        std::size_t x = 0;
        while (x < row.size()) {
            const int run = detail::runLength(row, x);
            if (run >= 2) {
                detail::putEncodedRun(out, run, row[x]);
                x += run;
                continue;
            }
            // Collect pixels until a repeat of three starts. A pair stays inside the stretch:
            // leaving and re-entering absolute mode for it costs more than its two bytes.
            std::size_t end = x;
            while (end < row.size() && end - x < 255) {
                const int next = detail::runLength(row, end);
                if (next >= 3)
                    break;
                end += std::min<std::size_t>(next, 255 - (end - x));
            }
            const std::size_t count = end - x;
            if (count < 3) {
                for (std::size_t i = x; i < end; ++i)
                    detail::putEncodedRun(out, 1, row[i]);
            } else {
                out.push_back(0);
                out.push_back(static_cast<std::uint8_t>(count));
                out.insert(out.end(), row.begin() + x, row.begin() + end);
                if (count % 2 != 0)
                    out.push_back(0);
            }
            x = end;
        }
        out.push_back(0);
        out.push_back(y == 0 ? 1 : 0);
    }
    return out;
}

// A complete .bmp file, 8 bits per pixel with a 256-entry palette.
inline std::vector<std::uint8_t> writeBmp8(const IndexedImage& image, bool rle8)
{
    detail::checkImage(image, 256);
    std::vector<std::uint8_t> bits;
    if (rle8) {
        bits = encodeRle8(image.pixels, image.width, image.height);
    } else {
        const int stride = (image.width + 3) & ~3;
        bits.assign(static_cast<std::size_t>(stride) * image.height, 0);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                bits[static_cast<std::size_t>(image.height - 1 - y) * stride + x] =
                    image.pixels[static_cast<std::size_t>(y) * image.width + x];
    }
    constexpr std::uint32_t headers = 14 + 40 + 256 * 4;
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    detail::put32(out, headers + static_cast<std::uint32_t>(bits.size()));
    detail::put32(out, 0);
    detail::put32(out, headers);
    detail::putInfoHeader(out, image.width, image.height, 8, rle8 ? kBiRle8 : kBiRgb,
                          static_cast<std::uint32_t>(bits.size()), image.palette, 256);
    out.insert(out.end(), bits.begin(), bits.end());
    return out;
}

// One 16-colour icon image as stored in an .ico: info header with doubled height, palette,
// 4-bit colour rows, then the 1-bit AND mask rows, both bottom-up and padded to 32 bits.
inline std::vector<std::uint8_t> iconImage4(const IndexedImage& image)
{
    detail::checkImage(image, 16);
    if (image.width > 256 || image.height > 256)
        throw std::invalid_argument("icon larger than 256 pixels");
    const bool hasMask = !image.transparent.empty();
    if (hasMask && image.transparent.size() != image.pixels.size())
        throw std::invalid_argument("mask size does not match the image");
    const int colourStride = ((image.width * 4 + 31) / 32) * 4;
    const int maskStride = ((image.width + 31) / 32) * 4;
    std::vector<std::uint8_t> colour(static_cast<std::size_t>(colourStride) * image.height, 0);
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(maskStride) * image.height, 0);
    for (int y = 0; y < image.height; ++y) {
        const std::size_t stored = static_cast<std::size_t>(image.height - 1 - y);
        for (int x = 0; x < image.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * image.width + x;
            // A see-through pixel must be black in the colour plane, or the AND/XOR pair
            // inverts the screen under it instead of leaving it alone.
            const bool clear = hasMask && image.transparent[i];
            const std::uint8_t p = clear ? 0 : image.pixels[i];
            colour[stored * colourStride + x / 2] |=
                static_cast<std::uint8_t>(x % 2 == 0 ? p << 4 : p);
            if (clear)
                mask[stored * maskStride + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
    }
    std::vector<std::uint8_t> out;
    detail::putInfoHeader(out, image.width, image.height * 2, 4, kBiRgb,
                          static_cast<std::uint32_t>(colour.size() + mask.size()), image.palette,
                          16);
    out.insert(out.end(), colour.begin(), colour.end());
    out.insert(out.end(), mask.begin(), mask.end());
    return out;
}

// A full-colour image with straight (not premultiplied) alpha, 0xAARRGGBB, top row first.
struct ArgbImage
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// One 32-bit icon image: info header with doubled height and no palette, BGRA rows, then the
// AND mask rows, both bottom-up. Readers that know alpha take it from the rows; the mask,
// set where a pixel is less than half opaque, serves those that do not.
inline std::vector<std::uint8_t> iconImage32(const ArgbImage& image)
{
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height)
        throw std::invalid_argument("pixel count does not match the size");
    if (image.width > 256 || image.height > 256)
        throw std::invalid_argument("icon larger than 256 pixels");
    const int maskStride = ((image.width + 31) / 32) * 4;
    std::vector<std::uint8_t> colour;
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(maskStride) * image.height, 0);
    for (int stored = 0; stored < image.height; ++stored) {
        const int y = image.height - 1 - stored;
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t p = image.pixels[static_cast<std::size_t>(y) * image.width + x];
            colour.push_back(static_cast<std::uint8_t>(p));
            colour.push_back(static_cast<std::uint8_t>(p >> 8));
            colour.push_back(static_cast<std::uint8_t>(p >> 16));
            colour.push_back(static_cast<std::uint8_t>(p >> 24));
            if ((p >> 24) < 128)
                mask[static_cast<std::size_t>(stored) * maskStride + x / 8] |=
                    static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
    }
    std::vector<std::uint8_t> out;
    detail::putInfoHeader(out, image.width, image.height * 2, 32, kBiRgb,
                          static_cast<std::uint32_t>(colour.size() + mask.size()), {}, 0);
    out.insert(out.end(), colour.begin(), colour.end());
    out.insert(out.end(), mask.begin(), mask.end());
    return out;
}

namespace detail {

struct IconEntry
{
    int width, height, colours, bpp;
    std::vector<std::uint8_t> body;
};

// The icon directory, then the images in the order given.
inline std::vector<std::uint8_t> writeIco(const std::vector<IconEntry>& entries)
{
    std::vector<std::uint8_t> out;
    put16(out, 0);
    put16(out, 1); // icon, not cursor
    put16(out, static_cast<std::uint32_t>(entries.size()));
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(entries.size());
    for (const IconEntry& e : entries) {
        out.push_back(static_cast<std::uint8_t>(e.width % 256));
        out.push_back(static_cast<std::uint8_t>(e.height % 256));
        out.push_back(static_cast<std::uint8_t>(e.colours % 256));
        out.push_back(0);
        put16(out, 1);
        put16(out, static_cast<std::uint32_t>(e.bpp));
        put32(out, static_cast<std::uint32_t>(e.body.size()));
        put32(out, offset);
        offset += static_cast<std::uint32_t>(e.body.size());
    }
    for (const IconEntry& e : entries)
        out.insert(out.end(), e.body.begin(), e.body.end());
    return out;
}

} // namespace detail

// A complete .ico file of 16-colour images, in the order given.
inline std::vector<std::uint8_t> writeIco4(std::span<const IndexedImage> images)
{
    std::vector<detail::IconEntry> entries;
    for (const IndexedImage& image : images) {
        if (!image.palette.empty() && image.palette.front() != Rgb{})
            throw std::invalid_argument("icon palette entry 0 must be black");
        entries.push_back({image.width, image.height, 16, 4, iconImage4(image)});
    }
    return detail::writeIco(entries);
}

// A complete .ico file of 32-bit images, in the order given.
inline std::vector<std::uint8_t> writeIco32(std::span<const ArgbImage> images)
{
    std::vector<detail::IconEntry> entries;
    for (const ArgbImage& image : images)
        entries.push_back({image.width, image.height, 0, 32, iconImage32(image)});
    return detail::writeIco(entries);
}

} // namespace quillet::art
