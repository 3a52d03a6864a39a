/*
 * Checks the pictures built into the program and the encoder functions in art that write such
 * formats. The picture tests load raw bytes through resource(), read header fields with the
 * little-endian helpers, and let Qt decode the same bytes as a second opinion. decodeRle8() is a
 * deliberately strict reader used both on the background picture and on fresh encoder output, so a
 * stream that a lenient reader would accept can still fail. The encoder tests feed it rows built
 * by runs(), distinct() and concat(), then compare exact byte streams and check that unfit images
 * are refused.
 */
#include "tools/dib_format.h"
#include "ui/resources.h"
#include "ui/support/design_pixels.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRect>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quillet {
namespace {

using testing::DesignControl;
using testing::expectDarkPanelsUnderControls;
using testing::kMainWindowDesign;
using testing::luma;

using art::IndexedImage;
using art::Rgb;

// A failed open is only recorded, and the result is then an empty array. The header tests
// therefore assert a minimum size before they index into the data.
QByteArray resource(const char* path)
{
    quillet::initResources();
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path << " is not among the resources";
    return file.readAll();
}

// Reads two bytes, low byte first: 0x78 0x02 gives 0x0278, which is 632. The casts to an unsigned
// byte matter because QByteArray holds char; where that is signed, 0x80 would otherwise spread its
// sign bit over the upper bits. The caller must make sure that at + 1 lies inside the data.
std::uint32_t u16(const QByteArray& data, int at)
{
    return std::uint8_t(data[at]) | std::uint32_t(std::uint8_t(data[at + 1])) << 8;
}

// Joins two u16() halves, low half first: 36 04 00 00 in hex gives 0x436, which is 1078.
std::uint32_t u32(const QByteArray& data, int at)
{
    return u16(data, at) | u16(data, at + 2) << 16;
}

// Width and height are signed in a DIB header, and a negative height means rows stored top first.
// Read unsigned, such a height would look like a huge picture.
std::int32_t s32(const QByteArray& data, int at)
{
    return static_cast<std::int32_t>(u32(data, at));
}

// Each palette entry takes four bytes in the order blue, green, red, reserved, so red is fetched
// from offset 2 and the fourth byte is skipped. The data must hold 4 * count bytes from `at` on.
std::vector<Rgb> dibPalette(const QByteArray& data, int at, int count)
{
    std::vector<Rgb> palette;
    for (int i = 0; i < count; ++i)
        palette.push_back({std::uint8_t(data[at + 4 * i + 2]), std::uint8_t(data[at + 4 * i + 1]),
                           std::uint8_t(data[at + 4 * i])});
    return palette;
}

// An RLE8 reader that accepts only what a careful encoder writes: no deltas, absolute runs of
// three or more padded to an even length, every row filled exactly and closed by end-of-line,
// the last by end-of-bitmap, nothing after it. Returns the pixels top row first.
std::optional<std::vector<std::uint8_t>> decodeRle8(const std::vector<std::uint8_t>& bits,
                                                    int width, int height, std::string& error)
{
    std::vector<std::uint8_t> pixels(std::size_t(width) * height);
    std::size_t at = 0;
    // Captures `at` by reference, so the message gives the reading position at the moment of
    // failure. For errors found after a pair was read, that is already two bytes past the start of
    // the pair.
    auto fail = [&](const std::string& why) {
        error = why + " at byte " + std::to_string(at);
        return std::nullopt;
    };
    for (int stored = 0; stored < height; ++stored) {
        // The stream starts with the bottom row: with a height of 3, stored rows 0, 1, 2 land in
        // picture rows 2, 1, 0.
        const int y = height - 1 - stored;
        int x = 0;
        for (;;) {
            // Every step starts with a two-byte pair, so both bytes must be present before either
            // is read.
            if (at + 2 > bits.size())
                return fail("data ends inside a row");
            const int count = bits[at];
            const int value = bits[at + 1];
            at += 2;
            if (count > 0) {
                // Checked before the fill, because a run past the width would spill into the
                // neighbouring row or beyond the buffer.
                if (x + count > width)
                    return fail("encoded run overflows the row");
                std::fill_n(pixels.begin() + std::size_t(y) * width + x, count, value);
                x += count;
            } else if (value == 0 || value == 1) {
                if (x != width)
                    return fail("row closed early");
                // The two conditions must agree: value 1 (end of bitmap) belongs to the last
                // stored row and value 0 (end of line) to the others. With a height of 3, a 1 is
                // accepted only when stored is 2.
                if ((value == 1) != (stored == height - 1))
                    return fail(value == 1 ? "end of bitmap before the last row"
                                           : "last row not closed by end of bitmap");
                break;
            } else if (value == 2) {
                return fail("delta escape");
            } else {
                // Here value is 3 to 255, since 0, 1 and 2 were handled above. It is the number of
                // literal pixels, rounded up to an even byte count: 3 takes 4 bytes, 4 takes 4.
                const std::size_t padded = value + value % 2;
                if (at + padded > bits.size())
                    return fail("absolute run cut off");
                if (x + value > width)
                    return fail("absolute run overflows the row");
                // The padding byte at this index exists because the check against the padded
                // length came first.
                if (value % 2 != 0 && bits[at + value] != 0)
                    return fail("absolute run padding is not zero");
                // Copies only the real pixels, while `at` then moves on by the padded length, so
                // that the padding byte is not taken for the start of the next pair.
                std::copy_n(bits.begin() + at, value, pixels.begin() + std::size_t(y) * width + x);
                x += value;
                at += padded;
            }
        }
    }
    if (at != bits.size())
        return fail("bytes after end of bitmap");
    return pixels;
}

// Copies the tail of the data from offset `from` to the end; `from` must not exceed the size.
std::vector<std::uint8_t> bytes(const QByteArray& data, int from)
{
    return {data.begin() + from, data.end()};
}

// ---- background.bmp ----------------------------------------------------------------------

TEST(BackgroundPicture, HeadersDescribeA632x448Rle8BitmapWith256Colours)
{
    const QByteArray data = resource(":/background.bmp");
    // Makes all header fields and the palette readable, and demands at least one byte of pixel
    // data behind them.
    ASSERT_GT(data.size(), 14 + 40 + 1024);
    EXPECT_EQ(data.left(2), "BM");
    EXPECT_EQ(u32(data, 2), std::uint32_t(data.size()));
    EXPECT_EQ(u32(data, 10), 14u + 40 + 256 * 4);
    EXPECT_EQ(u32(data, 14), 40u);
    EXPECT_EQ(s32(data, 18), 632);
    EXPECT_EQ(s32(data, 22), 448) << "rows must be stored bottom-up";
    EXPECT_EQ(u16(data, 26), 1u);
    EXPECT_EQ(u16(data, 28), 8u);
    EXPECT_EQ(u32(data, 30), 1u) << "compression must be BI_RLE8";
    // The size field in the header must account for everything from the pixel offset to the end of
    // the file.
    EXPECT_EQ(u32(data, 34), std::uint32_t(data.size()) - u32(data, 10));
    EXPECT_EQ(u32(data, 46), 256u);
    // Compressed it must actually be smaller than the 283,136 bytes of plain rows.
    EXPECT_LT(data.size(), 632 * 448 / 2);
}

// Two independent decoders are compared by colour: the strict reader's indices looked up in the
// raw palette, and Qt's own reading of the file.
TEST(BackgroundPicture, StrictDecodeAndQtAgreeOnEveryPixel)
{
    const QByteArray data = resource(":/background.bmp");
    std::string error;
    const auto pixels = decodeRle8(bytes(data, int(u32(data, 10))), 632, 448, error);
    ASSERT_TRUE(pixels) << error;
    // The palette begins at byte 54, right after the 14-byte file header and the 40-byte info
    // header.
    const std::vector<Rgb> palette = dibPalette(data, 54, 256);

    const QImage image = QImage::fromData(data, "BMP");
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.size(), QSize(632, 448));
    ASSERT_EQ(image.format(), QImage::Format_Indexed8);
    EXPECT_EQ(image.colorCount(), 256);
    // Mismatches are counted and checked once, so a broken picture gives one failure instead of up
    // to 283,136.
    int mismatches = 0;
    for (int y = 0; y < 448; ++y)
        for (int x = 0; x < 632; ++x) {
            const Rgb c = palette[(*pixels)[std::size_t(y) * 632 + x]];
            if (image.pixel(x, y) != qRgb(c.r, c.g, c.b))
                ++mismatches;
        }
    EXPECT_EQ(mismatches, 0);
}

// Behind each control lies a darker panel of exactly its size: the line just inside each edge
// is dark, the line just outside it (where no other control is) is clearly lighter.
TEST(BackgroundPicture, DarkPanelFillsEachControlRectangleExactly)
{
    const QImage image = QImage::fromData(resource(":/background.bmp"), "BMP");
    ASSERT_EQ(image.size(), QSize(632, 448));
    expectDarkPanelsUnderControls(image, [](const QRect& r) { return r; });
}

// ---- splash.bmp --------------------------------------------------------------------------

TEST(SplashPicture, IsAnUncompressed300x200BitmapWith256Colours)
{
    const QByteArray data = resource(":/splash.bmp");
    ASSERT_GT(data.size(), 54);
    EXPECT_EQ(data.left(2), "BM");
    EXPECT_EQ(s32(data, 18), 300);
    EXPECT_EQ(s32(data, 22), 200);
    EXPECT_EQ(u16(data, 28), 8u);
    EXPECT_EQ(u32(data, 30), 0u) << "stored as plain BI_RGB rows";
    EXPECT_EQ(u32(data, 46), 256u);
    // No row padding appears in the sum because 300 one-byte pixels already fill a multiple of
    // four bytes. The total is 61,078.
    EXPECT_EQ(data.size(), 14 + 40 + 256 * 4 + 300 * 200);

    const QImage image = QImage::fromData(data, "BMP");
    ASSERT_EQ(image.size(), QSize(300, 200));
    EXPECT_EQ(image.format(), QImage::Format_Indexed8);
    EXPECT_EQ(image.colorCount(), 256);
}

// The window shows only about 296 x 185 of the picture; the pale lettering must lie inside.
TEST(SplashPicture, PaleLetteringStaysInsideTheVisiblePart)
{
    const QImage image = QImage::fromData(resource(":/splash.bmp"), "BMP");
    ASSERT_EQ(image.size(), QSize(300, 200));
    int pale = 0;
    QRect extent;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (luma(image.pixel(x, y)) > 225) {
                ++pale;
                // Uniting with the initially null rectangle yields the other one, so the first
                // pale pixel sets the extent and later ones stretch it.
                extent |= QRect(x, y, 1, 1);
            }
    EXPECT_GT(pale, 2000) << "no large pale letters";
    EXPECT_TRUE(QRect(0, 0, 296, 185).contains(extent))
        << extent.x() << "," << extent.y() << " " << extent.width() << "x" << extent.height();
}

// ---- quillet.ico -------------------------------------------------------------------------

TEST(ProgramIcon, DirectoryHoldsA32And16PixelImageOf16ColoursEach)
{
    const QByteArray data = resource(":/quillet.ico");
    ASSERT_GE(data.size(), 6 + 2 * 16);
    EXPECT_EQ(u16(data, 0), 0u);
    EXPECT_EQ(u16(data, 2), 1u) << "type must be icon";
    ASSERT_EQ(u16(data, 4), 2u);

    const int sizes[] = {32, 16};
    // The first image must start right behind the 6-byte header and the two 16-byte directory
    // entries, at byte 38.
    std::uint32_t expectedOffset = 6 + 2 * 16;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(sizes[i]);
        const int entry = 6 + 16 * i;
        const int n = sizes[i];
        EXPECT_EQ(std::uint8_t(data[entry]), n);
        EXPECT_EQ(std::uint8_t(data[entry + 1]), n);
        EXPECT_EQ(std::uint8_t(data[entry + 2]), 16) << "colour count";
        EXPECT_EQ(u16(data, entry + 4), 1u) << "planes";
        EXPECT_EQ(u16(data, entry + 6), 4u) << "bits per pixel";
        const std::uint32_t length = u32(data, entry + 8);
        const std::uint32_t offset = u32(data, entry + 12);
        EXPECT_EQ(offset, expectedOffset) << "images must follow each other without gaps";
        // Fatal on failure, since the offset is used below to index the image header.
        ASSERT_LE(offset + length, std::uint32_t(data.size()));
        expectedOffset = offset + length;

        // The image itself: a DIB of twice the height (colour rows, then the AND mask).
        const int dib = int(offset);
        EXPECT_EQ(u32(data, dib), 40u);
        EXPECT_EQ(s32(data, dib + 4), n);
        EXPECT_EQ(s32(data, dib + 8), 2 * n);
        EXPECT_EQ(u16(data, dib + 14), 4u);
        EXPECT_EQ(u32(data, dib + 16), 0u);
        // Rows are rounded up to whole 32-bit words. For n = 32, a colour row is 16 bytes and a
        // mask row 4, giving 512 + 128; for n = 16 they are 8 and 4, giving 128 + 64. With header
        // and palette the images take 744 and 296 bytes.
        const int colourRows = n * (((n * 4 + 31) / 32) * 4);
        const int maskRows = n * (((n + 31) / 32) * 4);
        EXPECT_EQ(length, 40u + 16 * 4 + colourRows + maskRows);
    }
    // After the loop this is the end of the second image, so nothing may trail it.
    EXPECT_EQ(expectedOffset, std::uint32_t(data.size()));
}

TEST(ProgramIcon, QtReadsBothImagesWithTheirMasks)
{
    QByteArray data = resource(":/quillet.ico");
    // The buffer works on `data` through the pointer, so the array must outlive both buffer and
    // reader.
    QBuffer buffer(&data);
    QImageReader reader(&buffer, "ico");
    ASSERT_TRUE(reader.canRead()) << qPrintable(reader.errorString());
    ASSERT_EQ(reader.imageCount(), 2);
    QList<QSize> sizes;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(reader.jumpToImage(i));
        // With a known 32-bit format every pixel carries its alpha, whatever format the icon
        // reader delivered.
        const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull()) << qPrintable(reader.errorString());
        sizes << image.size();
        // A glyph on a see-through ground: clear corners, solid middle, both in good number.
        int clear = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                clear += qAlpha(image.pixel(x, y)) == 0;
        const int area = image.width() * image.height();
        EXPECT_EQ(qAlpha(image.pixel(0, image.height() - 1)), 0);
        EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
        // Bounds for a 32 x 32 image: more than 102 and fewer than 512 clear pixels. An icon whose
        // mask was lost or inverted falls outside them.
        EXPECT_GT(clear, area / 10);
        EXPECT_LT(clear, area / 2);
    }
    EXPECT_EQ(sizes, (QList<QSize>{{32, 32}, {16, 16}}));
}

// ---- The RLE8 encoder --------------------------------------------------------------------

std::vector<std::uint8_t> runs(std::initializer_list<std::pair<int, int>> countAndValue)
{
    // Expands pairs of count and value into plain pixels: {{1, 4}, {2, 5}} becomes 4, 5, 5.
    std::vector<std::uint8_t> row;
    for (auto [count, value] : countAndValue)
        row.insert(row.end(), count, std::uint8_t(value));
    return row;
}

// Counts upward and wraps after 255, so neighbours always differ and no run can form.
// distinct(632, 200) goes 200 to 255, then starts again at 0.
std::vector<std::uint8_t> distinct(int count, int first = 0)
{
    std::vector<std::uint8_t> row;
    for (int i = 0; i < count; ++i)
        row.push_back(std::uint8_t((first + i) % 256));
    return row;
}

std::vector<std::uint8_t> concat(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

struct RowCase
{
    const char* name;
    std::vector<std::uint8_t> row;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of its bytes.
void PrintTo(const RowCase& c, std::ostream* os)
{
    *os << c.name;
}

class Rle8RoundTrip : public ::testing::TestWithParam<RowCase>
{
};

// Each row goes into a three-row image (the row, its mirror, a constant row) so that the
// bottom-up order and the row ends are exercised too.
TEST_P(Rle8RoundTrip, StrictDecoderAndQtGetThePixelsBack)
{
    const std::vector<std::uint8_t>& row = GetParam().row;
    const int width = int(row.size());
    IndexedImage image{width, 3, {}, {}, {}};
    // Red equals the index, so all 256 palette entries differ, and every byte value used as a
    // pixel has a colour.
    for (int i = 0; i < 256; ++i)
        image.palette.push_back({std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7)});
    image.pixels = row;
    image.pixels.insert(image.pixels.end(), row.rbegin(), row.rend());
    // Last in memory means bottom of the picture, so this constant row is the first one in the
    // encoded stream.
    image.pixels.insert(image.pixels.end(), row.size(), 0);

    const std::vector<std::uint8_t> bits = art::encodeRle8(image.pixels, width, 3);
    std::string error;
    const auto decoded = decodeRle8(bits, width, 3, error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(*decoded, image.pixels);

    const std::vector<std::uint8_t> file = art::writeBmp8(image, true);
    const QImage qt =
        QImage::fromData(reinterpret_cast<const uchar*>(file.data()), int(file.size()), "BMP");
    ASSERT_EQ(qt.size(), QSize(width, 3));
    ASSERT_EQ(qt.format(), QImage::Format_Indexed8);
    // Gathered pixel by pixel because QImage pads its scan lines to four bytes; copying raw lines
    // would bring padding in for widths such as 1 or 255.
    std::vector<std::uint8_t> indices;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < width; ++x)
            indices.push_back(std::uint8_t(qt.pixelIndex(x, y)));
    EXPECT_EQ(indices, image.pixels);
}

// The lengths sit around 255, the most one count byte can hold: 511 is 255 + 255 + 1, and 257
// literals leave 2 after a full block, a count that absolute mode cannot express because 0, 2 is
// the delta escape. The small values 0, 1 and 2 appear as pixels because they have special
// meanings after a zero byte. The last argument turns each case's name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Rows, Rle8RoundTrip,
    ::testing::Values(
        RowCase{"OnePixel", {7}}, RowCase{"TwoDifferent", {7, 8}},
        RowCase{"RunsOfOneTwoThree", runs({{1, 4}, {2, 5}, {3, 6}, {1, 7}, {2, 0}, {3, 1}})},
        RowCase{"Run255", runs({{255, 9}})}, RowCase{"Run256", runs({{256, 9}})},
        RowCase{"Run511BetweenSingles", runs({{1, 3}, {511, 0}, {1, 2}})},
        RowCase{"OddAbsoluteRuns", concat({distinct(3, 10), runs({{4, 1}}), distinct(5, 20),
                                           runs({{3, 2}}), distinct(7, 30)})},
        RowCase{"AbsoluteRunWithPairInside", {1, 2, 3, 3, 4, 5, 5}},
        RowCase{"Literal255", distinct(255)}, RowCase{"Literal256", distinct(256)},
        RowCase{"Literal257", distinct(257)}, RowCase{"Literal632", distinct(632, 200)},
        RowCase{"EscapeValuesAsData", runs({{1, 0}, {1, 1}, {1, 2}, {2, 0}, {1, 1}, {1, 0}})},
        RowCase{"ZerosAndOnesAlternating", {0, 1, 0, 1, 0, 1, 0, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct GoldenCase
{
    const char* name;
    std::vector<std::uint8_t> row;
    std::vector<std::uint8_t> bits;
};

void PrintTo(const GoldenCase& c, std::ostream* os)
{
    *os << c.name;
}

class Rle8Bytes : public ::testing::TestWithParam<GoldenCase>
{
};

// The exact bytes for the forms the format restricts: absolute mode needs three or more
// pixels and an even length; one row ends in end-of-bitmap.
TEST_P(Rle8Bytes, EncodesToTheExpectedStream)
{
    const GoldenCase& c = GetParam();
    EXPECT_EQ(art::encodeRle8(c.row, int(c.row.size()), 1), c.bits);
}

// In the odd case, 0, 3 announces three literal pixels, 1, 2, 3 are the pixels, 0 pads them to
// four bytes, and 0, 1 ends the bitmap. In the long run, 300 is split into 255 + 45.
INSTANTIATE_TEST_SUITE_P(
    Rows, Rle8Bytes,
    ::testing::Values(GoldenCase{"RunThenSingle", {5, 5, 5, 7}, {3, 5, 1, 7, 0, 1}},
                      GoldenCase{"TwoSinglesStayEncoded", {1, 2}, {1, 1, 1, 2, 0, 1}},
                      GoldenCase{"OddAbsoluteIsPadded", {1, 2, 3}, {0, 3, 1, 2, 3, 0, 0, 1}},
                      GoldenCase{"EvenAbsoluteIsNot", {1, 2, 3, 4}, {0, 4, 1, 2, 3, 4, 0, 1}},
                      GoldenCase{"LongRunSplitsAt255", runs({{300, 6}}), {255, 6, 45, 6, 0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Rle8Encoder, ClosesEveryRowButTheLastWithEndOfLine)
{
    const std::vector<std::uint8_t> pixels = {1, 1, 2, 2, 3, 3};
    // Stored bottom-up: the row of 3s comes first.
    const std::vector<std::uint8_t> expected = {2, 3, 0, 0, 2, 2, 0, 0, 2, 1, 0, 1};
    EXPECT_EQ(art::encodeRle8(pixels, 2, 3), expected);
}

TEST(DibWriter, RejectsImagesThatDoNotFitTheFormat)
{
    const std::vector<std::uint8_t> three = {1, 2, 3};
    // Three pixels cannot fill a picture of 2 x 2.
    EXPECT_THROW(art::encodeRle8(three, 2, 2), std::invalid_argument);

    IndexedImage bitmap{2, 1, {{0, 0, 0}, {9, 9, 9}}, {1, 2}, {}};
    EXPECT_THROW(art::writeBmp8(bitmap, true), std::invalid_argument) << "index 2 has no colour";

    IndexedImage icon{1, 1, std::vector<Rgb>(16), {16}, {}};
    EXPECT_THROW(art::iconImage4(icon), std::invalid_argument) << "index 16 needs 5 bits";
    // The pixel is made valid again so that the white colour at index 0 is the only thing left to
    // object to.
    icon.pixels = {3};
    icon.palette[0] = {255, 255, 255};
    EXPECT_THROW(art::writeIco4(std::span(&icon, 1)), std::invalid_argument)
        << "see-through pixels need black at index 0";
}

} // namespace
} // namespace quillet
