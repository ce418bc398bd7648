#!/usr/bin/env python3
"""Packs a .COM image's runs of zero bytes (the stored screens' tables are mostly
padding) behind a small stub that unpacks it in place at start-up.

Usage: pack_com.py IMAGE.bin OUT.COM

The stub copies the whole file above the unpacked image, jumps into its copy and
expands the packed data back to offset 100h, then jumps there: the program runs
at the very offsets it was linked for. Packed data: pairs of [n][n literal
bytes][z] meaning "n bytes as given, then z zeros", until the image is complete.
"""
import struct
import sys

ORIGIN = 0x100
MAX_RUN = 255


def pack(image):
    out = bytearray()
    at = 0
    while at < len(image):
        start = at
        # Literals up to the next run of two zeros or more, which the pair's own
        # byte pays for.
        while at < len(image) and at - start < MAX_RUN and image[at:at + 2] != b"\0\0":
            at += 1
        out.append(at - start)
        out += image[start:at]
        zeros = 0
        while at < len(image) and zeros < MAX_RUN and image[at] == 0:
            at += 1
            zeros += 1
        out.append(zeros)
    return bytes(out)


def unpack(packed, size):
    out = bytearray()
    at = 0
    while len(out) < size:
        n = packed[at]
        out += packed[at + 1:at + 1 + n]
        at += 1 + n
        out += bytes(packed[at])
        at += 1
    return bytes(out)


def stub(image_size, file_size, stub_size):
    end = ORIGIN + image_size   # where the copy goes; also where unpacking stops
    w = lambda value: struct.pack("<H", value)
    copy = (b"\xFC"                          # cld
            + b"\xBE" + w(ORIGIN)            # mov si, 100h
            + b"\xBF" + w(end)               # mov di, end
            + b"\xB9" + w(file_size)         # mov cx, file size
            + b"\xF3\xA4")                   # rep movsb
    jump_length = 5                          # mov ax, imm16 / jmp ax
    unpack_at = len(copy) + jump_length
    expand = (b"\xBE" + w(end + stub_size)   # mov si, the copy's packed data
              + b"\xBF" + w(ORIGIN)          # mov di, 100h
              # next:
              + b"\xAC"                      # lodsb
              + b"\x88\xC1"                  # mov cl, al
              + b"\x30\xED"                  # xor ch, ch
              + b"\xF3\xA4"                  # rep movsb
              + b"\xAC"                      # lodsb
              + b"\x88\xC1"                  # mov cl, al
              + b"\x30\xC0"                  # xor al, al
              + b"\xF3\xAA"                  # rep stosb
              + b"\x81\xFF" + w(end)         # cmp di, end
              + b"\x72\xEC"                  # jb next (20 bytes back)
              + b"\xB8" + w(ORIGIN)          # mov ax, 100h
              + b"\xFF\xE0")                 # jmp ax
    jump = b"\xB8" + w(end + unpack_at) + b"\xFF\xE0"  # mov ax, the copy's expand; jmp ax
    return copy + jump + expand


def main():
    image = open(sys.argv[1], "rb").read()
    packed = pack(image)
    assert unpack(packed, len(image)) == image
    size = len(stub(0, 0, 0))
    code = stub(len(image), size + len(packed), size)
    assert len(code) == size
    # The copy must not overlap the original, nor run into the stack at the top.
    assert size + len(packed) <= len(image), "packing would not make it smaller"
    assert ORIGIN + len(image) + size + len(packed) < 0xF000, "image too large to unpack"
    with open(sys.argv[2], "wb") as out:
        out.write(code + packed)


if __name__ == "__main__":
    main()
