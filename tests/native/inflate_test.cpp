// The decoder of the packed resources: whole streams from zlib and from the
// build's packing tool come back byte for byte; damaged ones are refused
// without writing past the announced size.
#include "core/inflate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#ifdef VANTREL_HAVE_ZLIB
#include <zlib.h>
#endif

namespace vantrel {
namespace {

using Bytes = std::vector<uint8_t>;

// Reads a whole file as bytes; a file that cannot be opened gives an empty string, which the size
// assertions of the packing-tool test then reject.
std::string ReadFileBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes a deflate stream bit by bit: fields least significant bit first,
// Huffman codes most significant bit first.
class BitWriter {
 public:
  // Sends the n low bits of value, least significant first, as deflate stores header fields and
  // extra bits; Bits(2, 2) for BTYPE sends bit 0, then bit 1.
  void Bits(uint32_t value, int n) {
    for (int i = 0; i < n; ++i) Bit((value >> i) & 1);
  }
  // Sends a Huffman code from its top bit down, so codes from CanonicalCodes can be passed as they
  // are; length 0 sends nothing.
  void Code(uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1);
  }
  // Starts on a fresh byte, as stored block headers and data need; the unused high bits of the
  // previous byte stay zero.
  void Byte(uint8_t b) {
    Align();
    bytes_.push_back(b);
  }
  void Align() { used_ = 0; }
  Bytes Done() const { return bytes_; }

 private:
  // Opens a new zero byte whenever the last one is full (or after Align), then ORs the bit in at
  // the next position up.
  void Bit(uint32_t bit) {
    if (used_ == 0) bytes_.push_back(0);
    bytes_.back() |= static_cast<uint8_t>(bit << used_);
    used_ = (used_ + 1) % 8;
  }
  Bytes bytes_;
  int used_ = 0;
};

// Canonical codes for a set of lengths, as RFC 1951 3.2.2 assigns them.
std::vector<uint32_t> CanonicalCodes(const std::vector<int>& lengths) {
  // Example: lengths 'x'=1, 256=2, 257=2 give count[1]=1 and count[2]=2, so next[1]=0 and
  // next[2]=(0+1)<<1=2; 'x' gets 0, 256 gets 10 and 257 gets 11, in symbol order. Every length
  // must lie in 0-15.
  int count[16] = {};
  for (int l : lengths) ++count[l];
  count[0] = 0;
  uint32_t next[16] = {};
  uint32_t code = 0;
  for (int bits = 1; bits < 16; ++bits) {
    code = (code + count[bits - 1]) << 1;
    next[bits] = code;
  }
  std::vector<uint32_t> codes(lengths.size());
  for (size_t s = 0; s < lengths.size(); ++s)
    if (lengths[s] != 0) codes[s] = next[lengths[s]]++;
  return codes;
}

// Fixed Huffman codes.
void FixedLitLen(BitWriter& w, int symbol) {
  // The four ranges of the fixed literal/length code: 'c' (99) is 0x93 in 8 bits, 258 is 2 in 7
  // bits, and 286 is 0xC6 in 8 bits.
  if (symbol < 144) w.Code(0x30 + symbol, 8);
  else if (symbol < 256) w.Code(0x190 + symbol - 144, 9);
  else if (symbol < 280) w.Code(symbol - 256, 7);
  else w.Code(0xC0 + symbol - 280, 8);
}

// A dynamic block header: code length code lengths in their sending order
// (HCLEN + 4 of them), then the code length symbols with their extra bits.
struct CodeLengthSymbol {
  // Symbols 0-15 are lengths, 16 repeats the previous length, and 17 and 18 write runs of zeros;
  // extra holds the repeat count's bits.
  int symbol;
  uint32_t extra = 0;
};
// Writes BFINAL, BTYPE 2, HLIT (literal/length codes minus 257) and HDIST (distance codes minus
// 1), then HCLEN as clInOrder's size minus 4, so clInOrder needs 4 to 19 entries.
void DynamicHeader(BitWriter& w, bool last, int hlit, int hdist, const std::vector<int>& clInOrder,
                   const std::vector<CodeLengthSymbol>& symbols) {
  // Position i of clInOrder gives the length of symbol kOrder[i], so the five-bit entries at
  // positions 13-18 of AllCodeLengthSymbols belong to symbols 3, 13, 2, 14, 1 and 15.
  static const int kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  w.Bits(last ? 1 : 0, 1);
  w.Bits(2, 2);
  w.Bits(hlit, 5);
  w.Bits(hdist, 5);
  w.Bits(static_cast<uint32_t>(clInOrder.size() - 4), 4);
  std::vector<int> lengths(19, 0);
  for (size_t i = 0; i < clInOrder.size(); ++i) {
    w.Bits(clInOrder[i], 3);
    lengths[kOrder[i]] = clInOrder[i];
  }
  const auto codes = CanonicalCodes(lengths);
  // A symbol whose length is 0 has no code and would be sent as nothing, so symbols must only use
  // code length symbols that have lengths.
  for (const auto& s : symbols) {
    w.Code(codes[s.symbol], lengths[s.symbol]);
    if (s.symbol == 16) w.Bits(s.extra, 2);
    if (s.symbol == 17) w.Bits(s.extra, 3);
    if (s.symbol == 18) w.Bits(s.extra, 7);
  }
}

// A code length code in which every symbol 0-18 has a code: 13 of four bits
// and 6 of five bits (complete).
std::vector<int> AllCodeLengthSymbols() {
  // Thirteen four-bit codes fill 26/32 of the code space and six five-bit ones the last 6/32, so
  // the code is exactly complete.
  std::vector<int> v(19, 4);
  for (int i = 13; i < 19; ++i) v[i] = 5;
  return v;
}

// Code length symbols that give `lengths` one by one (no repeats).
std::vector<CodeLengthSymbol> Literally(const std::vector<int>& lengths) {
  // Each length goes out as its own symbol 0-15 with no extra bits: long, but any table can be
  // sent.
  std::vector<CodeLengthSymbol> out;
  for (int l : lengths) out.push_back({l});
  return out;
}

// The decoder is given room for only outSize bytes; the 64 guard bytes behind them must still hold
// 0xA5. out gets the first outSize bytes even when decoding failed.
UnpackResult InflateInto(const Bytes& stream, size_t outSize, std::string* out = nullptr) {
  // A guard zone after the announced size shows any write past it.
  std::vector<uint8_t> buffer(outSize + 64, 0xA5);
  const UnpackResult r = InflateRaw(stream.data(), stream.size(), buffer.data(), outSize);
  for (size_t i = outSize; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xA5) << "written past the end at " << i;
  if (out) out->assign(buffer.begin(), buffer.begin() + outSize);
  return r;
}

// Builds the layout Unpack reads: four magic bytes, the data size and its CRC-32 (both
// little-endian), then the raw stream; the header is 12 bytes, with the CRC at offset 8.
std::string Blob(const std::string& data, const Bytes& stream) {
  std::string blob(kPackedMagic, 4);
  const uint32_t fields[2] = {static_cast<uint32_t>(data.size()), Crc32(data.data(), data.size())};
  for (uint32_t f : fields)
    for (int i = 0; i < 4; ++i) blob.push_back(static_cast<char>((f >> (8 * i)) & 0xFF));
  blob.append(stream.begin(), stream.end());
  return blob;
}

TEST(Crc32, MatchesTheKnownCheckValueAndContinues) {
  // The well-known CRC-32 check value; the third line shows that an earlier CRC passed as the
  // third argument continues over more bytes.
  EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(Crc32("", 0), 0u);
  EXPECT_EQ(Crc32("6789", 4, Crc32("12345", 5)), 0xCBF43926u);
}

TEST(Inflate, StoredAndFixedBlocksBuiltByHand) {
  // Stored "ab" not last, then a fixed block: 'c', a copy of 4 at distance 3, end.
  BitWriter w;
  // A stored block that is not the last; Byte aligns first, so LEN 2 and its complement NLEN
  // 0xFFFD start on a byte boundary.
  w.Bits(0, 1);
  w.Bits(0, 2);
  w.Byte(2), w.Byte(0), w.Byte(0xFD), w.Byte(0xFF), w.Byte('a'), w.Byte('b');
  w.Bits(1, 1);
  w.Bits(1, 2);
  FixedLitLen(w, 'c');
  // Symbol 257 is length 3 and 258 is length 4, neither with extra bits; distance codes 0-3 are
  // distances 1-4, so code 2 is distance 3.
  FixedLitLen(w, 258);  // length 4
  w.Code(2, 5);         // distance 3
  FixedLitLen(w, 256);
  std::string out;
  // The copy of 4 from 3 back overlaps what it writes: a, b, c, then the a just copied, after
  // "abc", giving 7 bytes.
  ASSERT_EQ(InflateInto(w.Done(), 7, &out), UnpackResult::kOk);
  EXPECT_EQ(out, "abcabca");
}

TEST(Inflate, DynamicBlockBuiltByHand) {
  // Literal/length code: 'x' and end-of-block (one bit each) plus length 3 (symbol 257)... three
  // symbols need 1+2+2 bits. Distance code: one symbol with a one-bit code (the allowed incomplete form).
  std::vector<int> lit(258, 0);
  lit['x'] = 1, lit[256] = 2, lit[257] = 2;
  std::vector<int> lengths = lit;
  lengths.push_back(1);  // distance symbol 0: distance 1
  BitWriter w;
  // HLIT 1 means 258 literal/length lengths and HDIST 0 means one distance length, so lengths
  // holds 259 entries, the last for the distance code.
  DynamicHeader(w, true, 258 - 257, 0, AllCodeLengthSymbols(), Literally(lengths));
  const auto codes = CanonicalCodes(lit);
  w.Code(codes['x'], 1);
  w.Code(codes[257], 2);
  // With one distance symbol, its one-bit code is 0; symbol 0 is distance 1, so the length-3 copy
  // repeats 'x' three times after the first.
  w.Code(0, 1);  // distance 1: "xxx"
  w.Code(codes[256], 2);
  std::string out;
  ASSERT_EQ(InflateInto(w.Done(), 4, &out), UnpackResult::kOk);
  EXPECT_EQ(out, "xxxx");
}

TEST(Inflate, RefusesDamagedStreams) {
  // Takes LEN and NLEN apart from the data, so the header can disagree with what follows.
  const auto stored = [](bool last, uint16_t len, uint16_t nlen, const std::string& data) {
    BitWriter w;
    w.Bits(last ? 1 : 0, 1);
    w.Bits(0, 2);
    w.Byte(len & 0xFF), w.Byte(len >> 8), w.Byte(nlen & 0xFF), w.Byte(nlen >> 8);
    for (char c : data) w.Byte(static_cast<uint8_t>(c));
    return w.Done();
  };
  // A distance code follows only length symbols (above 256), and only when distCode is given.
  const auto fixed = [](std::initializer_list<int> symbols, int distCode = -1) {
    BitWriter w;
    w.Bits(1, 1);
    w.Bits(1, 2);
    for (int s : symbols) {
      FixedLitLen(w, s);
      if (s > 256 && distCode >= 0) w.Code(distCode, 5);
    }
    return w.Done();
  };
  const auto dynamic = [](int hlit, int hdist, const std::vector<int>& cl, const std::vector<CodeLengthSymbol>& s) {
    BitWriter w;
    DynamicHeader(w, true, hlit, hdist, cl, s);
    w.Bits(0, 16);  // enough bits for whatever the header would decode next
    return w.Done();
  };
  // Literal/length lengths with 'x' and end-of-block of one bit each.
  std::vector<int> twoLit(257, 0);
  // Two one-bit codes fill the space exactly; each variant breaks one rule: noEnd is complete but
  // lacks symbol 256, oversubscribed has three one-bit codes, and incomplete leaves a quarter of
  // the space unused.
  twoLit['x'] = 1, twoLit[256] = 1;
  std::vector<int> twoLitOneDist = twoLit;
  twoLitOneDist.push_back(1);
  std::vector<int> noEnd = twoLitOneDist;
  noEnd[256] = 0, noEnd['y'] = 1;
  std::vector<int> oversubscribed = twoLitOneDist;
  oversubscribed['y'] = 1;
  std::vector<int> incomplete = twoLitOneDist;
  incomplete['x'] = 2;  // one one-bit and one two-bit code: a code is left over
  std::vector<int> tooFewCodeLengths(19, 0);
  // Index 3 is a sending position: kOrder[3] is symbol 0, the only symbol given a code.
  tooFewCodeLengths[3] = 1;  // symbol 0 alone: incomplete code length code
  // Nineteen one-bit codes overfill a space that holds two.
  std::vector<int> overCodeLengths(19, 1);

  struct Case {
    const char* name;
    Bytes stream;
    size_t outSize;
    UnpackResult want;
  };
  // Read least significant bit first, 0x07 is BFINAL 1 and the reserved BTYPE 3. In {0x01, 0x05,
  // 0x00} only LEN arrives. The first fixed case copies from distance 2 with one byte out. HLIT 30
  // asks for 287 literal/length codes and HDIST 30 for 31 distance codes. Three 18s with extra 127
  // write 414 zeros where 258 lengths are due.
  const Case cases[] = {
      {"empty input", {}, 0, UnpackResult::kTruncated},
      {"reserved block type", {0x07}, 0, UnpackResult::kMalformed},
      {"stored: NLEN is not the complement", stored(true, 2, 0x0000, "ab"), 2, UnpackResult::kMalformed},
      {"stored: data cut short", stored(true, 5, 0xFFFA, "ab"), 5, UnpackResult::kTruncated},
      {"stored: header cut short", Bytes{0x01, 0x05, 0x00}, 5, UnpackResult::kTruncated},
      {"stored: more than announced", stored(true, 3, 0xFFFC, "abc"), 2, UnpackResult::kOverLong},
      {"stored: less than announced", stored(true, 2, 0xFFFD, "ab"), 3, UnpackResult::kSizeMismatch},
      {"no last block", stored(false, 2, 0xFFFD, "ab"), 2, UnpackResult::kTruncated},
      {"a byte after the last block", [&] { auto s = stored(true, 1, 0xFFFE, "a"); s.push_back(0); return s; }(), 1,
       UnpackResult::kOverLong},
      {"fixed: distance before the output", fixed({'a', 257, 256}, 1), 4, UnpackResult::kMalformed},
      {"fixed: a copy past the announced size", fixed({'a', 258, 256}, 0), 3, UnpackResult::kOverLong},
      {"fixed: a literal past the announced size", fixed({'a', 'b', 256}), 1, UnpackResult::kOverLong},
      {"fixed: length symbol 286", fixed({'a', 286, 256}), 4, UnpackResult::kMalformed},
      {"fixed: distance symbol 30", fixed({'a', 257, 256}, 30), 4, UnpackResult::kMalformed},
      {"fixed: no end of block", fixed({'a'}), 1, UnpackResult::kTruncated},
      {"dynamic: 287 literal/length codes", dynamic(30, 0, AllCodeLengthSymbols(), {}), 1, UnpackResult::kMalformed},
      {"dynamic: 31 distance codes", dynamic(0, 30, AllCodeLengthSymbols(), {}), 1, UnpackResult::kMalformed},
      {"dynamic: code length code oversubscribed", dynamic(0, 0, overCodeLengths, {}), 1, UnpackResult::kMalformed},
      {"dynamic: code length code incomplete", dynamic(0, 0, tooFewCodeLengths, {}), 1, UnpackResult::kMalformed},
      {"dynamic: repeat with nothing before", dynamic(0, 0, AllCodeLengthSymbols(), {{16, 0}}), 1,
       UnpackResult::kMalformed},
      {"dynamic: zeros past the last length", dynamic(0, 0, AllCodeLengthSymbols(), {{18, 127}, {18, 127}, {18, 127}}),
       1, UnpackResult::kMalformed},
      {"dynamic: no end-of-block code", dynamic(0, 0, AllCodeLengthSymbols(), Literally(noEnd)), 1,
       UnpackResult::kMalformed},
      {"dynamic: literal code oversubscribed", dynamic(0, 0, AllCodeLengthSymbols(), Literally(oversubscribed)), 1,
       UnpackResult::kMalformed},
      {"dynamic: literal code incomplete", dynamic(0, 0, AllCodeLengthSymbols(), Literally(incomplete)), 1,
       UnpackResult::kMalformed},
      {"dynamic: lengths cut short", [&] {
         // Only 40 of the 258 lengths are sent and nothing follows, so the input ends before the
         // table is complete.
         BitWriter w;
         DynamicHeader(w, true, 0, 0, AllCodeLengthSymbols(), Literally(std::vector<int>(40, 0)));
         return w.Done();
       }(), 1, UnpackResult::kTruncated},
  };
  // Through InflateInto, each refusal must also leave the guard bytes untouched.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(InflateInto(c.stream, c.outSize), c.want);
  }
  // The same dynamic header whole: it decodes (the table's damage is what fails).
  BitWriter w;
  // twoLitOneDist gives 'x' code 0 and end-of-block code 1, so the two one-bit codes below decode
  // to "x".
  DynamicHeader(w, true, 0, 0, AllCodeLengthSymbols(), Literally(twoLitOneDist));
  w.Code(0, 1), w.Code(1, 1);  // 'x', end
  std::string out;
  EXPECT_EQ(InflateInto(w.Done(), 1, &out), UnpackResult::kOk);
  EXPECT_EQ(out, "x");
}

TEST(Unpack, ChecksTheHeaderSizeAndCrc) {
  BitWriter w;
  w.Bits(1, 1), w.Bits(0, 2);
  w.Byte(3), w.Byte(0), w.Byte(0xFC), w.Byte(0xFF), w.Byte('a'), w.Byte('b'), w.Byte('c');
  const Bytes stream = w.Done();
  const std::string good = Blob("abc", stream);
  std::string out = "stale";
  ASSERT_EQ(Unpack(good.data(), good.size(), out), UnpackResult::kOk);
  EXPECT_EQ(out, "abc");

  // Each damaged copy changes one header byte: the first magic byte, the low bit of the CRC, the
  // low size byte (3 becomes 4), or the top size byte, which makes the announced size at least
  // 0x7F000000.
  std::string badMagic = good;
  badMagic[0] = 'X';
  std::string badCrc = good;
  badCrc[8] ^= 1;
  std::string longer = good;
  longer[4] = 4;  // announces 4 bytes
  std::string huge = good;
  huge[7] = 0x7F;
  struct Case {
    const char* name;
    std::string blob;
    UnpackResult want;
  };
  // Eleven bytes are one short of the 12-byte header, so the blob is not recognised as packed.
  const Case cases[] = {
      {"header only, cut", good.substr(0, 11), UnpackResult::kNotPacked},
      {"another magic", badMagic, UnpackResult::kNotPacked},
      {"CRC differs", badCrc, UnpackResult::kCrcMismatch},
      {"size differs", longer, UnpackResult::kSizeMismatch},
      {"announced size too large", huge, UnpackResult::kTooLarge},
      {"stream cut", good.substr(0, good.size() - 1), UnpackResult::kTruncated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    out = "stale";
    EXPECT_EQ(Unpack(c.blob.data(), c.blob.size(), out), c.want);
    // Every refusal must leave out empty, not "stale".
    EXPECT_TRUE(out.empty());
  }
  EXPECT_EQ(Unpack(nullptr, 0, out), UnpackResult::kNotPacked);
}

TEST(Unpack, ReadsWhatThePackingToolWrites) {
  // Both paths come from build definitions; the size checks make sure a real, compressed file is
  // compared, not an empty or missing one.
  const std::string source = ReadFileBytes(VANTREL_PACK_SOURCE);
  const std::string blob = ReadFileBytes(VANTREL_PACK_BLOB);
  ASSERT_GT(source.size(), 1000u);
  ASSERT_LT(blob.size(), source.size());
  std::string out;
  ASSERT_EQ(Unpack(blob.data(), blob.size(), out), UnpackResult::kOk);
  EXPECT_TRUE(out == source);
}

#ifdef VANTREL_HAVE_ZLIB
Bytes Deflate(const std::string& data, int level, int strategy) {
  z_stream z{};
  // windowBits -15 makes zlib write a raw deflate stream with no zlib header or checksum, the form
  // InflateRaw reads.
  EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 9, strategy), Z_OK);
  // deflateBound covers the worst case, so a single deflate call with Z_FINISH can finish the
  // stream.
  Bytes out(deflateBound(&z, data.size()) + 16);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  // Cuts the buffer to the bytes written; the unused tail would otherwise follow the last block.
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

TEST(Inflate, RoundTripsZlibStreamsOfEveryKind) {
  std::mt19937 random(15);
  std::string text;
  while (text.size() < 300000) text += "Vantrel carries its programs packed; line " + std::to_string(random() % 977) + "\r\n";
  std::string noise(70000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  std::string runs;
  for (int i = 0; i < 2000; ++i) runs.append(1 + random() % 300, static_cast<char>('a' + random() % 3));
  // The inputs: empty, one byte, repetitive text, random noise, runs of three letters, and text
  // followed by noise within one stream.
  const std::string inputs[] = {std::string(), std::string("a"), text, noise, runs, text.substr(0, 65535) + noise};
  const struct {
    const char* name;
    int level, strategy;
  } modes[] = {{"stored", 0, Z_DEFAULT_STRATEGY}, {"fast", 1, Z_DEFAULT_STRATEGY}, {"best", 9, Z_DEFAULT_STRATEGY},
               {"fixed codes", 9, Z_FIXED},      {"Huffman only", 9, Z_HUFFMAN_ONLY}, {"runs", 9, Z_RLE}};
  for (const auto& mode : modes) {
    for (const std::string& input : inputs) {
      SCOPED_TRACE(std::string(mode.name) + ", " + std::to_string(input.size()) + " bytes");
      const Bytes stream = Deflate(input, mode.level, mode.strategy);
      std::string out;
      ASSERT_EQ(InflateInto(stream, input.size(), &out), UnpackResult::kOk);
      EXPECT_TRUE(out == input);
      const std::string blob = Blob(input, stream);
      ASSERT_EQ(Unpack(blob.data(), blob.size(), out), UnpackResult::kOk);
      EXPECT_TRUE(out == input);
      if (!input.empty()) {
        // For each non-empty input, one byte less of room must fail, and a stream missing its last
        // byte must be reported as truncated.
        EXPECT_NE(InflateInto(stream, input.size() - 1), UnpackResult::kOk);
        EXPECT_EQ(InflateInto(Bytes(stream.begin(), stream.end() - 1), input.size()), UnpackResult::kTruncated);
      }
    }
  }
}
#endif

}  // namespace
}  // namespace vantrel
