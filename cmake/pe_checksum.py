#!/usr/bin/env python3
"""Sets the checksum field of a PE file's optional header, which the linker leaves at zero.

Windows checks it for drivers only, but some scanners and installers flag an executable whose
checksum does not match. The sum is the one of ImageHlp's CheckSumMappedFile: 16-bit one's
complement additions over the file with the field itself taken as zero, plus the file's length.
Usage: pe_checksum.py FILE
"""
import struct
import sys


def checksum(data: bytes, field: int) -> int:
    image = bytearray(data)
    image[field:field + 4] = b"\0\0\0\0"
    if len(image) % 2:
        image += b"\0"
    total = 0
    for (word,) in struct.iter_unpack("<H", image):
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    return (total + len(data)) & 0xFFFFFFFF


def main() -> int:
    path = sys.argv[1]
    with open(path, "rb") as file:
        data = bytearray(file.read())
    header = struct.unpack_from("<I", data, 0x3C)[0]
    if data[header:header + 4] != b"PE\0\0":
        print(f"{path}: not a PE file", file=sys.stderr)
        return 1
    # Signature, then the 20-byte file header; the checksum is 64 bytes into the optional header.
    field = header + 4 + 20 + 64
    struct.pack_into("<I", data, field, checksum(bytes(data), field))
    with open(path, "r+b") as file:
        file.seek(field)
        file.write(data[field:field + 4])
    return 0


if __name__ == "__main__":
    sys.exit(main())
