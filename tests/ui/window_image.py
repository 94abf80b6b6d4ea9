#!/usr/bin/env python3
"""Reads what a user sees of the program's window, a binary PPM image as screen_pixels writes
it, and answers one question about it:
  swatch-row IMAGE X   the image row through the middle of the swatch bar, found down column X
                       from the canvas, which is black in a new picture and ends one pixel
                       above the swatches
  black IMAGE          how many pixels are black, as most of a new picture's canvas is"""
import sys

SWATCH_HALF = 8  # of the 16-pixel swatch


def read_ppm(path):
    with open(path, 'rb') as f:
        data = f.read()
    fields = data.split(maxsplit=4)
    if fields[0] != b'P6' or fields[3] != b'255':
        sys.exit(f'{path}: not an 8-bit PPM image')
    width, height = int(fields[1]), int(fields[2])
    return width, height, fields[4]


def pixel(image, x, y):
    width, _, pixels = image
    i = 3 * (y * width + x)
    return tuple(pixels[i:i + 3])


def swatch_row(image, x):
    _, height, _ = image
    black = [y for y in range(height) if pixel(image, x, y) == (0, 0, 0)]
    if not black:
        sys.exit('no canvas in the image')
    # The canvas's bottom edge: the last black pixel of the first black run.
    bottom = black[0]
    while bottom + 1 < height and pixel(image, x, bottom + 1) == (0, 0, 0):
        bottom += 1
    return bottom + 2 + SWATCH_HALF


def main():
    question, path = sys.argv[1], sys.argv[2]
    image = read_ppm(path)
    if question == 'swatch-row':
        print(swatch_row(image, int(sys.argv[3])))
    elif question == 'black':
        width, height, _ = image
        print(sum(pixel(image, x, y) == (0, 0, 0) for y in range(height) for x in range(width)))
    else:
        sys.exit(__doc__)


if __name__ == '__main__':
    main()
