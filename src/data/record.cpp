/*
 * Converts data records to and from their fixed 64-byte image and keeps the working record in
 * order. Field access goes through small little-endian helpers that index the image directly, so
 * the image must already reach past the last byte touched. Encoding meets this by starting from 64
 * zero bytes, decoding by padding a short input first. The functions for clearing, saving and
 * restoring work on the shared records in dataFiles, so they affect whatever code uses the working
 * record next.
 */
#include "data/record.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "data/data_files.h"

namespace qv {

namespace {

// Byte i takes bits 8*i upward, whatever the byte order of the machine: 0x0102 with width 2 is
// stored as 02, 01. The string is not grown here.
void putBytes(std::string& image, int at, std::uint64_t bits, int width) {
    for (int i = 0; i < width; ++i) image[at + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

std::uint64_t getBytes(std::string_view image, int at, int width) {
    std::uint64_t bits = 0;
    // The step through unsigned char matters: a byte of 0x80 or more could otherwise be
    // sign-extended and set all the higher bits.
    for (int i = 0; i < width; ++i)
        bits |= static_cast<std::uint64_t>(static_cast<unsigned char>(image[at + i])) << (8 * i);
    return bits;
}

char byteAt(std::string_view image, int at) { return image[at]; }
std::uint8_t numberAt(std::string_view image, int at) { return static_cast<std::uint8_t>(image[at]); }

}  // namespace

void putSingle(std::string& image, int at, float value) {
    putBytes(image, at, std::bit_cast<std::uint32_t>(value), 4);
}

void putDouble(std::string& image, int at, double value) {
    putBytes(image, at, std::bit_cast<std::uint64_t>(value), 8);
}

float storedSingle(std::string_view image, int at) {
    return std::bit_cast<float>(static_cast<std::uint32_t>(getBytes(image, at, 4)));
}

double storedDouble(std::string_view image, int at) { return std::bit_cast<double>(getBytes(image, at, 8)); }

float getSingle(std::string_view image, int at) {
    const float value = storedSingle(image, at);
    return std::isfinite(value) ? value : 0.0f;
}

double getDouble(std::string_view image, int at) {
    const double value = storedDouble(image, at);
    return std::isfinite(value) ? value : 0.0;
}

// Out-of-range values saturate instead of wrapping: 40000 is stored as 32767, bytes FF 7F.
void putInteger16(std::string& image, int at, int value) {
    const auto v = static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
    putBytes(image, at, static_cast<std::uint16_t>(v), 2);
}

// The cast to a signed 16-bit type brings the sign back: bytes FF FF give 65535, then -1.
int getInteger16(std::string_view image, int at) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(getBytes(image, at, 2)));
}

// Refilling the string with 64 zeros drops its old content and makes every offset below valid.
void encodeRecord(const record& r, std::string& image) {
    image.assign(kRecordLength, '\0');
    image[offset::kind] = r.kind;
    image[offset::month] = static_cast<char>(r.month);
    image[offset::day] = static_cast<char>(r.day);
    image[offset::year] = static_cast<char>(r.year);
    image[offset::markA] = r.markA;
    image[offset::markB] = r.markB;
    putSingle(image, offset::checkNumber, r.checkNumber);
    image[offset::groupNumber] = static_cast<char>(r.groupNumber);
    putDouble(image, offset::amount, r.amount);
    // A payee over 25 bytes is cut. The replacement swaps equal lengths, so the later fields keep
    // their offsets; a 10-byte payee then gets 15 blanks after it.
    const std::size_t payee = std::min<std::size_t>(r.payee.size(), kPayeeLength);
    image.replace(offset::payee, payee, r.payee, 0, payee);
    std::fill_n(image.begin() + offset::payee + static_cast<std::ptrdiff_t>(payee), kPayeeLength - payee, ' ');
    image[offset::mainKind] = r.mainKind;
    putDouble(image, offset::quantity, r.quantity);
    std::copy(r.unused53.begin(), r.unused53.end(), image.begin() + offset::unused53);
    image[offset::printMark] = r.printMark;
    image[offset::subAccount] = static_cast<char>(r.subAccount);
    image[offset::unused63] = r.unused63;
}

std::string encodeRecord(const record& r) {
    std::string image;
    encodeRecord(r, image);
    return image;
}

// A short image is padded in a copy and decoded by one further call, which cannot recurse again
// because the copy has the full length.
void decodeRecord(std::string_view bytes, record& r) {
    if (bytes.size() < static_cast<std::size_t>(kRecordLength)) {
        std::string image(bytes);
        image.resize(kRecordLength, '\0');
        decodeRecord(image, r);
        return;
    }
    r.kind = byteAt(bytes, offset::kind);
    r.month = numberAt(bytes, offset::month);
    r.day = numberAt(bytes, offset::day);
    r.year = numberAt(bytes, offset::year);
    r.markA = byteAt(bytes, offset::markA);
    r.markB = byteAt(bytes, offset::markB);
    r.checkNumber = getSingle(bytes, offset::checkNumber);
    r.groupNumber = numberAt(bytes, offset::groupNumber);
    r.amount = getDouble(bytes, offset::amount);
    // All 25 bytes are kept, trailing blanks or zeros included, so an all-zero image decodes to a
    // record equal to a value-initialised one.
    r.payee.assign(bytes.substr(offset::payee, kPayeeLength));
    r.mainKind = byteAt(bytes, offset::mainKind);
    r.quantity = getDouble(bytes, offset::quantity);
    std::copy_n(bytes.begin() + offset::unused53, r.unused53.size(), r.unused53.begin());
    r.printMark = byteAt(bytes, offset::printMark);
    r.subAccount = numberAt(bytes, offset::subAccount);
    r.unused63 = byteAt(bytes, offset::unused63);
}

record decodeRecord(std::string_view bytes) {
    record r;
    decodeRecord(bytes, r);
    return r;
}

namespace {

// The payee becomes blanks and the marks 'N', so a cleared record differs from a value-initialised
// one, whose bytes are zero.
void clearEntry(record& r) {
    r.month = r.day = r.year = 0;
    r.markA = 'N';
    r.markB = 'N';
    r.amount = 0;
    r.groupNumber = 0;
    r.checkNumber = 0;
    r.payee.assign(kPayeeLength, ' ');
}

}  // namespace

void blankRecord() { clearEntry(dataFiles.workRecord); }

// The kind is set here because clearEntry leaves it alone. With 'Z', valueStep skips the record
// and checkingMovement gives 0.
void markDeleted(record& r) {
    r.kind = 'Z';
    clearEntry(r);
}

// There is one save area, so a second save overwrites the first; restoring leaves it filled and
// can be repeated.
void saveWorkRecord() { dataFiles.saveArea = dataFiles.workRecord; }
void restoreWorkRecord() { dataFiles.workRecord = dataFiles.saveArea; }

}  // namespace qv
