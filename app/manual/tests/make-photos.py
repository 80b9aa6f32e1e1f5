#!/usr/bin/env python3
"""Draws the manual drive's photographs: JPEG landscapes of a camera's size and
grain (about 1 MB each, so that a few of them ticked make a size the results
page shows in MB), the same bytes on every run (no clock; the grain comes from a
generator seeded with the photo's number).

    make-photos.py FOLDER NAME...
"""
import random
import sys

from PIL import Image, ImageDraw

SIZE = (2048, 1536)


def landscape(index):
    width, height = 320, 240
    picture = Image.new("RGB", (width, height))
    draw = ImageDraw.Draw(picture)
    horizon = 120 + (index * 17) % 50
    for y in range(horizon):  # sky, lighter towards the horizon
        shade = y / horizon
        draw.line([(0, y), (width, y)], fill=(int(70 + 120 * shade), int(130 + 90 * shade), int(210 + 35 * shade)))
    sea = (index % 2) == 0
    for y in range(horizon, height):
        shade = (y - horizon) / (height - horizon)
        colour = (int(30 + 20 * shade), int(90 + 40 * shade), int(150 - 30 * shade)) if sea else \
            (int(60 + 40 * shade), int(130 - 30 * shade), int(50 + 10 * shade))
        draw.line([(0, y), (width, y)], fill=colour)
    sun_x = 40 + (index * 53) % 240
    draw.ellipse([sun_x, 30, sun_x + 36, 66], fill=(255, 226, 120))
    for hill in range(3):
        left = (index * 31 + hill * 110) % width - 60
        top = horizon - 30 - (hill * 13 + index * 7) % 40
        draw.polygon([(left, horizon), (left + 80, top), (left + 170, horizon)], fill=(70 + hill * 20, 100, 80))
    return picture


def photograph(index):
    """The landscape at a camera's size, with a film grain that JPEG keeps."""
    picture = landscape(index).resize(SIZE, Image.BICUBIC)
    noise = random.Random(index).randbytes(SIZE[0] * SIZE[1])
    grain = Image.frombytes("L", SIZE, noise).convert("RGB")
    return Image.blend(picture, grain, 0.08)


def main():
    folder, names = sys.argv[1], sys.argv[2:]
    for index, name in enumerate(names):
        photograph(index).save(f"{folder}/{name}", "JPEG", quality=94)


if __name__ == "__main__":
    main()
