/*
 * Unpacks the program's packed resources: a header starting with kPackedMagic, then the unpacked
 * size as a little-endian 32-bit value at offset 4 and a CRC-32 at offset 8, and after the header
 * a raw deflate stream. Unpack checks the header through PackedSize and allocates exactly the
 * announced size. It runs an Inflater into that buffer and compares the CRC, handing the bytes out
 * only when every check passes. Inflater reads bits least significant first through Bits and sends
 * each block to Stored, Fixed or Dynamic. The last two decode with canonical Huffman tables from
 * Build; every failure records its reason through Fail and unwinds as false.
 */
#include "core/inflate.h"

#include <cstring>

namespace vantrel {
namespace {

constexpr int kMaxBits = 15;        // longest Huffman code
constexpr int kMaxLitLen = 288;     // literal/length symbols, the two unused ones included
constexpr int kMaxDist = 32;        // distance symbols, the two unused ones included
// A dynamic header may announce up to 288 literal/length codes, but more than 286 is refused; the
// fixed code gives 286 and 287 lengths, yet Codes refuses them when decoded.
constexpr int kLitLenUsed = 286;    // 0-285 may occur in a stream
constexpr int kDistUsed = 30;       // 0-29 may occur in a stream
constexpr int kEndOfBlock = 256;

// Length symbol 257+i is kLengthBase[i] plus kLengthExtra[i] further bits; symbol 266 (i = 9) is
// 13 plus one bit, so 13 or 14.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Distance symbol i is kDistBase[i] plus kDistExtra[i] bits; symbol 4 is 5 plus one bit, so 5 or
// 6.
constexpr uint16_t kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block sends the code length code's lengths.
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// A canonical Huffman code: how many codes of each length, and the symbols
// ordered by code.
struct Huffman {
  // count[0] is forced to zero by Build, so unused symbols never take part in decoding.
  uint16_t count[kMaxBits + 1] = {};
  // Sized for the largest alphabet (288), so one type serves the code length, literal/length and
  // distance codes.
  uint16_t symbol[kMaxLitLen] = {};
};

enum class Completeness { kComplete, kIncomplete, kOversubscribed };

// Builds the code from one length per symbol (0: the symbol is not used).
Completeness Build(Huffman& h, const uint8_t* lengths, int n) {
  std::memset(h.count, 0, sizeof h.count);
  for (int s = 0; s < n; ++s) ++h.count[lengths[s]];
  h.count[0] = 0;
  // Lengths {1,1} leave 2-2 = 0 free codes at length 1 (complete); {1,1,1} leave -1
  // (oversubscribed); a lone {1} leaves 1 (incomplete).
  int left = 1;  // codes of the current length still free
  for (int len = 1; len <= kMaxBits; ++len) {
    left <<= 1;
    left -= h.count[len];
    if (left < 0) return Completeness::kOversubscribed;
  }
  // offset[len] is where length len's symbols start in symbol; filling in symbol order gives the
  // canonical order. It has two extra slots because offset[len + 1] is written up to len 15.
  uint16_t offset[kMaxBits + 2] = {};
  for (int len = 1; len <= kMaxBits; ++len) offset[len + 1] = static_cast<uint16_t>(offset[len] + h.count[len]);
  for (int s = 0; s < n; ++s)
    if (lengths[s] != 0) h.symbol[offset[lengths[s]]++] = static_cast<uint16_t>(s);
  return left == 0 ? Completeness::kComplete : Completeness::kIncomplete;
}

// An incomplete code is accepted only in the one form an encoder needs it
// for: a single symbol with a one-bit code (or no symbol at all).
bool AcceptableIncomplete(const Huffman& h) {
  int used = 0;
  for (int len = 1; len <= kMaxBits; ++len) used += h.count[len];
  return used == 0 || (used == 1 && h.count[1] == 1);
}

// Decodes one raw deflate stream into a caller's buffer of fixed size; one object serves one Run.
class Inflater {
 public:
  Inflater(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize)
      : in_(in), inSize_(inSize), out_(out), outSize_(outSize) {}

  UnpackResult Run() {
    bool last = false;
    do {
      uint32_t header = 0;
      if (!Bits(3, header)) return error_;
      last = (header & 1) != 0;
      bool ok = false;
      switch (header >> 1) {
        case 0: ok = Stored(); break;
        case 1: ok = Fixed(); break;
        case 2: ok = Dynamic(); break;
        default: return UnpackResult::kMalformed;  // block type 3 is reserved
      }
      if (!ok) return error_;
    } while (!last);
    // Only the padding bits of the last byte may follow the last block.
    if (pos_ != inSize_) return UnpackResult::kOverLong;
    // The stream ended cleanly but filled less than the announced size.
    if (written_ != outSize_) return UnpackResult::kSizeMismatch;
    return UnpackResult::kOk;
  }

 private:
  bool Fail(UnpackResult result) {
    error_ = result;
    return false;
  }

  // The next n bits (n <= 16), least significant first.
  bool Bits(int n, uint32_t& value) {
    // At most 7 bits are held between calls and n is at most 16, so the buffer never needs more
    // than 23 bits.
    while (bitCount_ < n) {
      if (pos_ == inSize_) return Fail(UnpackResult::kTruncated);
      bitBuffer_ |= static_cast<uint32_t>(in_[pos_++]) << bitCount_;
      bitCount_ += 8;
    }
    value = bitBuffer_ & ((1u << n) - 1);
    bitBuffer_ >>= n;
    bitCount_ -= n;
    return true;
  }

  // Codes arrive most significant bit first. With lengths A=1, B=2, C=2, bit 1 fails length 1 (1-0
  // is not below 1); then first = 2 and bits "10" give code 2, and 2-2 = 0 selects symbol[1], B.
  bool Decode(const Huffman& h, int& symbol) {
    int code = 0;   // the bits read so far, first bit most significant
    int first = 0;  // the first code of the current length
    int index = 0;  // where the current length's symbols start
    for (int len = 1; len <= kMaxBits; ++len) {
      uint32_t bit = 0;
      if (!Bits(1, bit)) return false;
      code |= static_cast<int>(bit);
      const int count = h.count[len];
      if (code - first < count) {
        symbol = h.symbol[index + (code - first)];
        return true;
      }
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    return Fail(UnpackResult::kMalformed);  // a code the table does not hold
  }

  bool Stored() {
    // Every Bits call leaves at most 7 bits, all from a byte already consumed, so dropping them
    // puts pos_ on the next byte boundary.
    bitBuffer_ = 0;  // the rest of the current byte is padding
    bitCount_ = 0;
    // pos_ never exceeds inSize_, so the unsigned difference cannot wrap.
    if (inSize_ - pos_ < 4) return Fail(UnpackResult::kTruncated);
    const uint32_t len = in_[pos_] | (in_[pos_ + 1] << 8);
    const uint32_t nlen = in_[pos_ + 2] | (in_[pos_ + 3] << 8);
    pos_ += 4;
    // NLEN must be the ones' complement of LEN in 16 bits.
    if (len != (~nlen & 0xFFFFu)) return Fail(UnpackResult::kMalformed);
    if (inSize_ - pos_ < len) return Fail(UnpackResult::kTruncated);
    if (outSize_ - written_ < len) return Fail(UnpackResult::kOverLong);
    if (len != 0) std::memcpy(out_ + written_, in_ + pos_, len);
    pos_ += len;
    written_ += len;
    return true;
  }

  bool Fixed() {
    // A function-local static, built once on first use and shared by every Inflater.
    static const struct FixedCodes {
      Huffman litLen, dist;
      FixedCodes() {
        uint8_t lengths[kMaxLitLen];
        int s = 0;
        for (; s < 144; ++s) lengths[s] = 8;
        for (; s < 256; ++s) lengths[s] = 9;
        for (; s < 280; ++s) lengths[s] = 7;
        for (; s < kMaxLitLen; ++s) lengths[s] = 8;
        Build(litLen, lengths, kMaxLitLen);
        // Thirty-two 5-bit codes make a complete code; symbols 30 and 31 are refused in Codes.
        for (s = 0; s < kMaxDist; ++s) lengths[s] = 5;
        Build(dist, lengths, kMaxDist);
      }
    } codes;
    return Codes(codes.litLen, codes.dist);
  }

  bool Dynamic() {
    uint32_t hlit = 0, hdist = 0, hclen = 0;
    if (!Bits(5, hlit) || !Bits(5, hdist) || !Bits(4, hclen)) return false;
    // hlit 29 gives 286 codes, the most allowed; ndist likewise ranges 1 to 32 before the check.
    const int nlen = static_cast<int>(hlit) + 257;
    const int ndist = static_cast<int>(hdist) + 1;
    const int ncode = static_cast<int>(hclen) + 4;
    if (nlen > kLitLenUsed || ndist > kDistUsed) return Fail(UnpackResult::kMalformed);

    uint8_t lengths[kMaxLitLen + kMaxDist] = {};
    for (int i = 0; i < ncode; ++i) {
      uint32_t len = 0;
      if (!Bits(3, len)) return false;
      lengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(len);
    }
    Huffman codeLengths;
    // The code length code must be complete; an incomplete one is refused even with a single
    // symbol.
    if (Build(codeLengths, lengths, 19) != Completeness::kComplete) return Fail(UnpackResult::kMalformed);

    // Cleared so the code length lengths just read cannot leak into the literal/length lengths.
    std::memset(lengths, 0, sizeof lengths);
    int index = 0;
    while (index < nlen + ndist) {
      int symbol = 0;
      if (!Decode(codeLengths, symbol)) return false;
      // Symbols 0-15 are lengths themselves; 16 repeats the previous length 3-6 times, 17 writes
      // 3-10 zeros, 18 writes 11-138 zeros.
      if (symbol < 16) {
        lengths[index++] = static_cast<uint8_t>(symbol);
        continue;
      }
      uint8_t value = 0;
      uint32_t repeat = 0;
      if (symbol == 16) {
        if (index == 0) return Fail(UnpackResult::kMalformed);  // nothing to repeat
        value = lengths[index - 1];
        if (!Bits(2, repeat)) return false;
        repeat += 3;
      } else if (symbol == 17) {
        if (!Bits(3, repeat)) return false;
        repeat += 3;
      } else {
        if (!Bits(7, repeat)) return false;
        repeat += 11;
      }
      // One array holds both sets of lengths, so a repeat may cross from literal/length into
      // distance lengths, but never past their end.
      if (static_cast<uint32_t>(nlen + ndist - index) < repeat) return Fail(UnpackResult::kMalformed);
      while (repeat-- > 0) lengths[index++] = value;
    }
    if (lengths[kEndOfBlock] == 0) return Fail(UnpackResult::kMalformed);  // the block could not end

    Huffman litLen, dist;
    const Completeness l = Build(litLen, lengths, nlen);
    if (l == Completeness::kOversubscribed || (l == Completeness::kIncomplete && !AcceptableIncomplete(litLen)))
      return Fail(UnpackResult::kMalformed);
    // Distance lengths follow the nlen literal/length lengths in the same array.
    const Completeness d = Build(dist, lengths + nlen, ndist);
    if (d == Completeness::kOversubscribed || (d == Completeness::kIncomplete && !AcceptableIncomplete(dist)))
      return Fail(UnpackResult::kMalformed);
    return Codes(litLen, dist);
  }

  // The literals and copies of one block, up to its end-of-block code.
  bool Codes(const Huffman& litLen, const Huffman& dist) {
    for (;;) {
      int symbol = 0;
      if (!Decode(litLen, symbol)) return false;
      if (symbol < 256) {
        if (written_ == outSize_) return Fail(UnpackResult::kOverLong);
        out_[written_++] = static_cast<uint8_t>(symbol);
        continue;
      }
      if (symbol == kEndOfBlock) return true;
      // Symbol 265 becomes index 8: base 11 plus one bit, so 11 or 12.
      symbol -= 257;
      if (symbol >= 29) return Fail(UnpackResult::kMalformed);  // 286 and 287
      uint32_t extra = 0;
      if (!Bits(kLengthExtra[symbol], extra)) return false;
      const size_t length = kLengthBase[symbol] + extra;
      int distSymbol = 0;
      if (!Decode(dist, distSymbol)) return false;
      if (distSymbol >= kDistUsed) return Fail(UnpackResult::kMalformed);  // 30 and 31
      if (!Bits(kDistExtra[distSymbol], extra)) return false;
      const size_t distance = kDistBase[distSymbol] + extra;
      // Distance is counted back from all output so far, earlier blocks included, because every
      // block writes into the same out_.
      if (distance > written_) return Fail(UnpackResult::kMalformed);  // before the start of the output
      // written_ never exceeds outSize_, so this unsigned difference cannot wrap.
      if (outSize_ - written_ < length) return Fail(UnpackResult::kOverLong);
      // Byte by byte: a copy may overlap the bytes it makes.
      uint8_t* to = out_ + written_;
      const uint8_t* from = to - distance;
      for (size_t i = 0; i < length; ++i) to[i] = from[i];
      written_ += length;
    }
  }

  const uint8_t* in_;
  size_t inSize_;
  size_t pos_ = 0;
  uint32_t bitBuffer_ = 0;
  int bitCount_ = 0;
  uint8_t* out_;
  size_t outSize_;
  size_t written_ = 0;
  // What Run returns after a step fails; each false return sets it through Fail.
  UnpackResult error_ = UnpackResult::kMalformed;
};

// Reads 4 bytes least significant first, independent of the host's byte order.
uint32_t ReadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

const wchar_t* UnpackResultText(UnpackResult result) {
  switch (result) {
    case UnpackResult::kOk: return L"unpacked";
    case UnpackResult::kNotPacked: return L"not packed data (no header)";
    case UnpackResult::kTooLarge: return L"damaged data (announced size too large)";
    case UnpackResult::kTruncated: return L"damaged data (truncated)";
    case UnpackResult::kMalformed: return L"damaged data (malformed stream)";
    case UnpackResult::kOverLong: return L"damaged data (longer than announced)";
    case UnpackResult::kSizeMismatch: return L"damaged data (shorter than announced)";
    case UnpackResult::kCrcMismatch: return L"damaged data (CRC-32 mismatch)";
  }
  return L"damaged data";
}

// Because crc is inverted on entry and on exit, passing an earlier result continues the checksum
// over the following bytes.
uint32_t Crc32(const void* data, size_t size, uint32_t crc) {
  static const struct Table {
    uint32_t entry[256];
    Table() {
      for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        entry[n] = c;
      }
    }
  } table;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = table.entry[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

UnpackResult InflateRaw(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize) {
  // A null pointer counts as empty: null input fails as truncated, and null output refuses any
  // byte as over-long.
  if (!in) inSize = 0;
  if (!out) outSize = 0;
  return Inflater(in, inSize, out, outSize).Run();
}

UnpackResult PackedSize(const void* packed, size_t size, uint32_t& unpackedSize) {
  const uint8_t* p = static_cast<const uint8_t*>(packed);
  if (!p || size < kPackedHeaderSize || std::memcmp(p, kPackedMagic, sizeof kPackedMagic) != 0)
    return UnpackResult::kNotPacked;
  unpackedSize = ReadLe32(p + 4);
  // Checked before Unpack allocates anything, so a damaged header cannot ask for an oversized
  // buffer.
  if (unpackedSize > kPackedSizeMax) return UnpackResult::kTooLarge;
  return UnpackResult::kOk;
}

UnpackResult Unpack(const void* packed, size_t size, std::string& out) {
  out.clear();
  uint32_t unpackedSize = 0;
  const UnpackResult header = PackedSize(packed, size, unpackedSize);
  if (header != UnpackResult::kOk) return header;
  const uint8_t* p = static_cast<const uint8_t*>(packed);
  // The buffer has exactly the announced size; the Inflater refuses to write past it and reports
  // an early end.
  std::string bytes(unpackedSize, '\0');
  UnpackResult result = InflateRaw(p + kPackedHeaderSize, size - kPackedHeaderSize,
                                   reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
  // The CRC covers the unpacked bytes and is compared with the header's value at offset 8.
  if (result == UnpackResult::kOk && Crc32(bytes.data(), bytes.size()) != ReadLe32(p + 8))
    result = UnpackResult::kCrcMismatch;
  // On any failure out stays empty, cleared at the start.
  if (result == UnpackResult::kOk) out.swap(bytes);
  return result;
}

}  // namespace vantrel
