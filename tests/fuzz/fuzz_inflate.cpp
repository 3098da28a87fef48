// The decoder of the packed resources on any bytes: it never reads or writes
// out of bounds, and what it accepts has exactly the announced size.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/inflate.h"
#include "fuzz_input.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first two bytes announce the output size; the rest is the stream.
  const size_t outSize = data[0] | (data[1] << 8);
  std::vector<uint8_t> out(outSize);  // exact size: AddressSanitizer sees any write past it
  const std::vector<uint8_t> in(data + 2, data + size);
  const UnpackResult raw = InflateRaw(in.data(), in.size(), out.data(), out.size());
  if (raw == UnpackResult::kOk) {
    // A stream accepted at one size is refused at any other.
    std::vector<uint8_t> shorter(outSize ? outSize - 1 : 0);
    if (outSize) FUZZ_CHECK(InflateRaw(in.data(), in.size(), shorter.data(), shorter.size()) != UnpackResult::kOk);
    std::vector<uint8_t> longer(outSize + 1);
    FUZZ_CHECK(InflateRaw(in.data(), in.size(), longer.data(), longer.size()) != UnpackResult::kOk);
    if (outSize) FUZZ_CHECK(std::memcmp(longer.data(), out.data(), outSize) == 0);  // the same bytes up to its end
  }

  // The same bytes as a whole packed file behind a header of that size and CRC.
  std::string blob(kPackedMagic, 4);
  const uint32_t fields[2] = {static_cast<uint32_t>(outSize), Crc32(out.data(), out.size())};
  for (uint32_t f : fields)
    for (int i = 0; i < 4; ++i) blob.push_back(static_cast<char>((f >> (8 * i)) & 0xFF));
  blob.append(in.begin(), in.end());
  std::string unpacked = "stale";
  const UnpackResult whole = Unpack(blob.data(), blob.size(), unpacked);
  FUZZ_CHECK(whole == raw);
  FUZZ_CHECK(whole == UnpackResult::kOk ? unpacked.size() == outSize : unpacked.empty());

  // And the input itself read as a packed file (bounded announced sizes only).
  uint32_t announced = 0;
  if (PackedSize(data, size, announced) == UnpackResult::kOk && announced <= (1u << 20)) {
    const UnpackResult r = Unpack(data, size, unpacked);
    FUZZ_CHECK(r == UnpackResult::kOk ? unpacked.size() == announced && Crc32(unpacked.data(), unpacked.size()) ==
                                            static_cast<uint32_t>(data[8] | data[9] << 8 | data[10] << 16 |
                                                                  static_cast<uint32_t>(data[11]) << 24)
                                      : unpacked.empty());
  }
  return 0;
}
