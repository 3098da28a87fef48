#!/usr/bin/env python3
"""Pack a file the main program carries as a resource.

Usage: pack_resource.py SOURCE TARGET

The packed form: the magic b"VNPK", the unpacked size and the CRC-32 of the
unpacked bytes (both 32-bit little-endian), then the bytes as a raw deflate
stream (RFC 1951, zlib level 9, no zlib or gzip wrapper). The program unpacks
it in src/core/inflate.cpp; tools/check_deliverables.py reads it back.
"""
import struct
import sys
import zlib

MAGIC = b"VNPK"
HEADER = struct.Struct("<4sII")


def pack(data: bytes) -> bytes:
    compressor = zlib.compressobj(9, zlib.DEFLATED, -15, 9)
    stream = compressor.compress(data) + compressor.flush()
    return HEADER.pack(MAGIC, len(data), zlib.crc32(data) & 0xFFFFFFFF) + stream


def unpack(blob: bytes) -> bytes:
    """The unpacked bytes; ValueError when the blob is not whole."""
    if len(blob) < HEADER.size:
        raise ValueError("shorter than the header")
    magic, size, crc = HEADER.unpack_from(blob)
    if magic != MAGIC:
        raise ValueError(f"magic {magic!r}")
    d = zlib.decompressobj(-15)
    data = d.decompress(blob[HEADER.size:], size + 1)
    if not d.eof or d.unused_data or d.unconsumed_tail:
        raise ValueError("stream not ended exactly at the end of the data")
    if len(data) != size:
        raise ValueError(f"{len(data)} bytes, {size} announced")
    if zlib.crc32(data) & 0xFFFFFFFF != crc:
        raise ValueError("CRC-32 mismatch")
    return data


def main() -> int:
    src, dst = sys.argv[1], sys.argv[2]
    with open(src, "rb") as f:
        data = f.read()
    blob = pack(data)
    if unpack(blob) != data:
        raise SystemExit(f"{src}: the packed form does not read back")
    with open(dst, "wb") as f:
        f.write(blob)
    return 0


if __name__ == "__main__":
    sys.exit(main())
