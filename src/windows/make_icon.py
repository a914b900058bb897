#!/usr/bin/python3
"""Renders packaging/floordraw.svg into the program's icon: one 32 x 32 image
at 32 bits per pixel whose alpha channel is zero throughout, so that its 1-bit
mask alone decides which pixels show.

Only what that drawing uses is understood (rect with rx, line, circle, and
paths of straight segments, with fill and stroke); anything else stops the
build, so a changed drawing cannot silently give a wrong icon.

Usage: make_icon.py DRAWING.svg OUTPUT.ico
"""
import math
import re
import struct
import sys
import xml.etree.ElementTree as ET

SIZE = 32
SAMPLES = 8  # per pixel and axis
SVG = "{http://www.w3.org/2000/svg}"


def colour(text):
    if not re.fullmatch(r"#[0-9a-fA-F]{6}", text or ""):
        sys.exit(f"make_icon: unsupported colour {text!r}")
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


def path_points(d):
    tokens = re.findall(r"[A-Za-z]|-?(?:\d+\.?\d*|\.\d+)", d)
    points, command, x, y, i = [], None, 0.0, 0.0, 0
    while i < len(tokens):
        if tokens[i].isalpha():
            command = tokens[i]
            i += 1
            if command in "Zz":
                continue
            if command not in "MmLl":
                sys.exit(f"make_icon: unsupported path command {command!r}")
        dx, dy = float(tokens[i]), float(tokens[i + 1])
        i += 2
        if command in "ml":
            x, y = x + dx, y + dy
        else:
            x, y = dx, dy
        points.append((x, y))
        command = {"M": "L", "m": "l"}.get(command, command)
    return points


def segment_distance(px, py, x1, y1, x2, y2):
    vx, vy = x2 - x1, y2 - y1
    t = max(0.0, min(1.0, ((px - x1) * vx + (py - y1) * vy) / (vx * vx + vy * vy)))
    return math.hypot(px - x1 - t * vx, py - y1 - t * vy)


def inside_polygon(px, py, points):
    inside = False
    for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
        if (y1 > py) != (y2 > py) and px < x1 + (py - y1) * (x2 - x1) / (y2 - y1):
            inside = not inside
    return inside


def shapes(element, inherited):
    """Yields (signed distance or inside test, fill, stroke, stroke width) in painting order."""
    style = dict(inherited)
    for key in ("fill", "stroke", "stroke-width"):
        if key in element.attrib:
            style[key] = element.attrib[key]
    tag = element.tag.replace(SVG, "")
    a = {k: element.attrib[k] for k in element.attrib}
    num = lambda k: float(a.get(k, 0))
    if tag in ("svg", "g"):
        for child in element:
            yield from shapes(child, style)
        return
    if tag == "rect":
        x, y, w, h, r = num("x"), num("y"), num("width"), num("height"), num("rx")

        def distance(px, py):
            qx = abs(px - (x + w / 2)) - (w / 2 - r)
            qy = abs(py - (y + h / 2)) - (h / 2 - r)
            return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    elif tag == "circle":
        cx, cy, r = num("cx"), num("cy"), num("r")

        def distance(px, py):
            return math.hypot(px - cx, py - cy) - r
    elif tag == "line":
        ends = (num("x1"), num("y1"), num("x2"), num("y2"))

        def distance(px, py):
            return segment_distance(px, py, *ends)  # an open line has no inside
    elif tag == "path":
        points = path_points(a["d"])

        def distance(px, py):
            edge = min(segment_distance(px, py, *p, *q) for p, q in zip(points, points[1:] + points[:1]))
            return -edge if inside_polygon(px, py, points) else edge
    else:
        sys.exit(f"make_icon: unsupported element {tag!r}")
    fill = None if tag == "line" or style.get("fill") == "none" else colour(style.get("fill", "#000000"))
    stroke = colour(style["stroke"]) if style.get("stroke", "none") != "none" else None
    yield distance, fill, stroke, float(style.get("stroke-width", 1))


def render(svg_path):
    root = ET.parse(svg_path).getroot()
    if root.attrib.get("viewBox", "0 0 32 32").split() != ["0", "0", str(SIZE), str(SIZE)]:
        sys.exit("make_icon: the drawing must be 32 x 32 units")
    drawing = list(shapes(root, {}))
    pixels = []  # top row first: (r, g, b) or None where transparent
    for row in range(SIZE):
        for column in range(SIZE):
            covered = []
            for i in range(SAMPLES):
                for j in range(SAMPLES):
                    px = column + (j + 0.5) / SAMPLES
                    py = row + (i + 0.5) / SAMPLES
                    paint = None
                    for distance, fill, stroke, width in drawing:
                        d = distance(px, py)
                        if fill and d <= 0:
                            paint = fill
                        if stroke and abs(d) <= width / 2:
                            paint = stroke
                    if paint:
                        covered.append(paint)
            if len(covered) * 2 < SAMPLES * SAMPLES:
                pixels.append(None)
            else:
                pixels.append(tuple(round(sum(c[k] for c in covered) / len(covered)) for k in range(3)))
    return pixels


def ico(pixels):
    colour_rows, mask_rows = [], []
    for row in range(SIZE):
        line = pixels[row * SIZE:(row + 1) * SIZE]
        # Transparent pixels are black, so drawing them changes nothing under the mask.
        colour_rows.append(b"".join(struct.pack("<BBBB", *(p or (0, 0, 0))[::-1], 0) for p in line))
        bits = 0
        for p in line:
            bits = (bits << 1) | (p is None)
        mask_rows.append(struct.pack(">I", bits))
    image = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    image += b"".join(reversed(colour_rows)) + b"".join(reversed(mask_rows))
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    return header + entry + image


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    data = ico(render(sys.argv[1]))
    with open(sys.argv[2], "wb") as out:
        out.write(data)


if __name__ == "__main__":
    main()
