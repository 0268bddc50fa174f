#!/usr/bin/env python3
"""Draws the bundle icons (a folder on a dark tile) into backend/icons/."""
import pathlib
import struct
import zlib

OUT = pathlib.Path(__file__).resolve().parent.parent / "backend" / "icons"
BACKGROUND = (0x2F, 0x2F, 0x2F, 0xFF)
FOLDER = (0xF6, 0xC3, 0x4A, 0xFF)


def pixel(x, y, size):
    u, v = x / size, y / size
    if 0.16 <= u <= 0.46 and 0.24 <= v <= 0.34:  # the folder's tab
        return FOLDER
    if 0.16 <= u <= 0.84 and 0.32 <= v <= 0.76:  # the folder's body
        return FOLDER
    return BACKGROUND


def png(size):
    rows = b"".join(
        b"\0" + b"".join(bytes(pixel(x, y, size)) for x in range(size)) for y in range(size)
    )

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xFFFFFFFF
        )

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", header)
        + chunk(b"IDAT", zlib.compress(rows, 9))
        + chunk(b"IEND", b"")
    )


def ico(images):
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, data = b"", b""
    for size, image in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
        data += image
    return header + entries + data


def icns(images):
    body = b"".join(kind + struct.pack(">I", len(image) + 8) + image for kind, image in images)
    return b"icns" + struct.pack(">I", len(body) + 8) + body


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    small, medium, large = png(32), png(128), png(256)
    (OUT / "32x32.png").write_bytes(small)
    (OUT / "128x128.png").write_bytes(medium)
    (OUT / "128x128@2x.png").write_bytes(large)
    (OUT / "icon.ico").write_bytes(ico([(32, small), (128, medium), (256, large)]))
    (OUT / "icon.icns").write_bytes(icns([(b"ic07", medium), (b"ic08", large)]))


if __name__ == "__main__":
    main()
