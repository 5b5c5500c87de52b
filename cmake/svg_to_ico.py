"""Draws the program's SVG icon at the sizes Windows asks for and packs them into one .ico.

usage: svg_to_ico.py RSVG_CONVERT ICON.svg OUT.ico

Every image is stored as PNG, which Windows reads in icon files since Vista.
"""
import struct
import subprocess
import sys

SIZES = (16, 20, 24, 32, 40, 48, 64, 256)


def render(rsvg_convert, svg, size):
    return subprocess.run(
        [rsvg_convert, "--width", str(size), "--height", str(size), "--format", "png", svg],
        check=True, stdout=subprocess.PIPE).stdout


def main():
    rsvg_convert, svg, out = sys.argv[1:4]
    images = [(size, render(rsvg_convert, svg, size)) for size in SIZES]
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    directory = b""
    for size, png in images:
        # 0 in the width and height bytes means 256.
        side = size % 256
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(png), offset)
        offset += len(png)
    with open(out, "wb") as ico:
        ico.write(header + directory + b"".join(png for _, png in images))


if __name__ == "__main__":
    main()
