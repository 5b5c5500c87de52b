#!/usr/bin/env python3
"""Where the bytes of ferrybox.exe come from: the GNU ld map written beside it, summed per
library (an archive, or our own objects by their folder), largest first; with --objects, per
object file inside the libraries (which Qt feature costs what).
  bench/exe_size_by_library.py [--objects] [build-windows/ferrybox.map]"""
import collections
import os
import re
import sys

# An input section kept in the output: its name (maybe on the line before), address, size, and
# the object it came from, "lib.a(member.o)" or a plain object file.
PLACED = re.compile(r"^ (\S+)?\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S.*)$")


def owner(source, objects):
    archive = re.match(r"(.*\.a)\((.*)\)$", source)
    if archive:
        library = os.path.basename(archive.group(1))
        return library + ": " + archive.group(2) if objects else library
    if "CMakeFiles" in source:
        return "ferrybox objects (" + source.split("CMakeFiles/")[1].split(".dir")[0] + ")"
    return os.path.basename(source)


def main():
    arguments = sys.argv[1:]
    objects = "--objects" in arguments
    arguments = [argument for argument in arguments if argument != "--objects"]
    path = arguments[0] if arguments else "build-windows/ferrybox.map"
    sizes = collections.Counter()
    in_memory_map = False
    pending_name = None
    with open(path, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            line = line.rstrip("\n")
            if line.startswith("Linker script and memory map"):
                in_memory_map = True
                continue
            if not in_memory_map:
                continue
            if re.match(r"^ \.\S+$", line):
                pending_name = line.strip()
                continue
            placed = PLACED.match(line)
            name = placed and (placed.group(1) or pending_name)
            pending_name = None
            if placed and name and not name.startswith(".debug") and not name.startswith("*"):
                sizes[owner(placed.group(3), objects)] += int(placed.group(2), 16)
    total = sum(sizes.values())
    for library, size in sizes.most_common(60 if objects else 25):
        print("%10d  %5.1f%%  %s" % (size, 100.0 * size / total, library))
    print("%10d  total" % total)


main()
