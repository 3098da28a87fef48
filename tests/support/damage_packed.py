#!/usr/bin/env python3
"""Makes a damaged copy of a packed file for the extraction tests.

Usage: damage_packed.py MODE SOURCE TARGET
MODE crc: the announced CRC-32 is changed; cut: the last three bytes are gone.
"""
import sys

mode, src, dst = sys.argv[1:4]
data = bytearray(open(src, "rb").read())
if mode == "crc":
    data[8] ^= 0x01
elif mode == "cut":
    del data[-3:]
else:
    raise SystemExit(f"unknown mode {mode}")
open(dst, "wb").write(bytes(data))
