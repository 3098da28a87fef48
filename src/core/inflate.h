#pragma once
// The packed form of the files the main program carries as resources, and
// its decoder. Pure: bytes in, bytes out.
//
// A packed file is a 12-byte header followed by a raw deflate stream
// (RFC 1951, no zlib or gzip wrapper):
//   bytes 0-3   the magic "VNPK"
//   bytes 4-7   the unpacked size, little-endian
//   bytes 8-11  the CRC-32 (ISO 3309, as zlib's crc32) of the unpacked bytes, little-endian
// tools/pack_resource.py writes it. Unpacking checks every read and write
// against its bounds, never writes past the announced size, and accepts the
// result only when the stream ends with its last block exactly at the end
// of the data and gives the announced size and CRC-32.
#include <cstddef>
#include <cstdint>
#include <string>

namespace vantrel {

inline constexpr char kPackedMagic[4] = {'V', 'N', 'P', 'K'};
inline constexpr size_t kPackedHeaderSize = 12;
// Larger announced sizes are refused before anything is allocated: every
// carried file is far smaller.
inline constexpr uint32_t kPackedSizeMax = 64u * 1024 * 1024;

enum class UnpackResult {
  kOk,
  kNotPacked,     // shorter than the header, or another magic
  kTooLarge,      // the announced size is beyond kPackedSizeMax
  kTruncated,     // the stream ends before its last block does
  kMalformed,     // a reserved block type, bad code lengths, a distance beyond the output...
  kOverLong,      // more output than announced, or data after the last block
  kSizeMismatch,  // the last block ends before the announced size is reached
  kCrcMismatch,   // the bytes do not have the announced CRC-32
};

// A short English reason for a result ("damaged data: ..."), for messages.
const wchar_t* UnpackResultText(UnpackResult result);

// CRC-32 of `size` bytes, continuing from `crc` (0 to start).
uint32_t Crc32(const void* data, size_t size, uint32_t crc = 0);

// Decodes a raw deflate stream into exactly `outSize` bytes at `out`. Gives
// kOk only when the final block ends within the last byte of the input and
// exactly `outSize` bytes came out. `out` may hold partial output on failure.
UnpackResult InflateRaw(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize);

// The announced unpacked size of a packed file, after checking its header;
// kNotPacked or kTooLarge otherwise.
UnpackResult PackedSize(const void* packed, size_t size, uint32_t& unpackedSize);

// Unpacks a whole packed file into `out` (resized to the unpacked size; left
// empty on failure).
UnpackResult Unpack(const void* packed, size_t size, std::string& out);

}  // namespace vantrel
