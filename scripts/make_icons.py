#!/usr/bin/env python3
"""Draws the program's icons (a folder on a dark tile) into backend/icons/: PNG, ICO and ICNS
images, and the same drawing as a scalable SVG."""
import pathlib
import struct
import zlib

OUT = pathlib.Path(__file__).resolve().parent.parent / "backend" / "icons"
BACKGROUND = (0x2F, 0x2F, 0x2F, 0xFF)
FOLDER = (0xF6, 0xC3, 0x4A, 0xFF)


# The folder's tab and body as (left, top, right, bottom) in fractions of the icon's side.
TAB = (0.16, 0.24, 0.46, 0.34)
BODY = (0.16, 0.32, 0.84, 0.76)


def inside(u, v, box):
    left, top, right, bottom = box
    return left <= u <= right and top <= v <= bottom


def pixel(x, y, size):
    u, v = x / size, y / size
    return FOLDER if inside(u, v, TAB) or inside(u, v, BODY) else BACKGROUND


def svg():
    """The same drawing on a 100-unit square."""

    def colour(rgba):
        return "#%02x%02x%02x" % rgba[:3]

    def rect(box, fill):
        left, top, right, bottom = (round(100 * edge) for edge in box)
        return f'<rect x="{left}" y="{top}" width="{right - left}" height="{bottom - top}" fill="{fill}"/>'

    return (
        '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 100 100">'
        f'<rect width="100" height="100" fill="{colour(BACKGROUND)}"/>'
        f"{rect(TAB, colour(FOLDER))}{rect(BODY, colour(FOLDER))}</svg>\n"
    )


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
    (OUT / "icon.svg").write_text(svg())


if __name__ == "__main__":
    main()
