#!/usr/bin/env python3
"""Draws the pictures of the img folder with ImageMagick's convert: the pin
charts of the package sizes and the comparator and A/D block pictures of the
three families. Run it in this folder to make them again."""
import subprocess

FONT = "DejaVu-Sans"
# The Debian ImageMagick program (package imagemagick).
CONVERT = "/usr/bin/convert"


def convert(width, height, draws, out):
    cmd = [CONVERT, "-size", f"{width}x{height}", "xc:white", "-font", FONT]
    for d in draws:
        cmd += d
    cmd += ["-strip", out]
    subprocess.run(cmd, check=True)


def text(x, y, s, size=12, colour="black"):
    return ["-fill", colour, "-stroke", "none", "-pointsize", str(size), "-annotate", f"+{x}+{y}", s]


def shape(primitive, fill="none", stroke="black", width=1):
    return ["-fill", fill, "-stroke", stroke, "-strokewidth", str(width), "-draw", primitive]


def dip(pins, out):
    side = pins // 2
    pitch = 22
    body_h = side * pitch + 20
    width, height = 300, body_h + 80
    left, top = 100, 50
    draws = [shape(f"rectangle {left},{top} {left + 100},{top + body_h}", fill="#303030", stroke="#101010", width=2),
             shape(f"arc {left + 38},{top - 12} {left + 62},{top + 12} 0,180", fill="#f0f0f0", stroke="#101010"),
             text(left + 14, top + body_h // 2, "QOR", 16, "#e0e0e0"),
             text(80, 30, f"{pins}-pin package, top view", 13)]
    for i in range(side):
        y = top + 20 + i * pitch
        draws.append(shape(f"rectangle {left - 14},{y - 4} {left},{y + 4}", fill="#b8b8b8", stroke="#606060"))
        draws.append(shape(f"rectangle {left + 100},{y - 4} {left + 114},{y + 4}", fill="#b8b8b8", stroke="#606060"))
        draws.append(text(left - 40, y + 5, str(i + 1), 11))
        draws.append(text(left + 120, y + 5, str(pins - i), 11))
    convert(width, height, draws, out)


def quad(pins, out):
    side = pins // 4
    pitch = 14
    body = side * pitch + 20
    margin = 70
    size = body + 2 * margin
    left = top = margin
    draws = [shape(f"rectangle {left},{top} {left + body},{top + body}", fill="#303030", stroke="#101010", width=2),
             shape(f"circle {left + 16},{top + 16} {left + 22},{top + 16}", fill="#f0f0f0", stroke="#101010"),
             text(left + body // 2 - 22, top + body // 2 + 6, "QOR", 18, "#e0e0e0"),
             text(10, 20, f"{pins}-pin package, top view", 13)]
    for i in range(side):
        p = 10 + i * pitch + pitch // 2
        draws.append(shape(f"rectangle {left - 12},{top + p - 3} {left},{top + p + 3}", fill="#b8b8b8", stroke="#606060"))
        draws.append(shape(f"rectangle {left + p - 3},{top + body} {left + p + 3},{top + body + 12}", fill="#b8b8b8", stroke="#606060"))
        draws.append(shape(f"rectangle {left + body},{top + body - p - 3} {left + body + 12},{top + body - p + 3}", fill="#b8b8b8", stroke="#606060"))
        draws.append(shape(f"rectangle {left + body - p - 3},{top - 12} {left + body - p + 3},{top}", fill="#b8b8b8", stroke="#606060"))
    for n, (x, y) in ((1, (left - 34, top + 14)), (side + 1, (left + 4, top + body + 30)),
                      (2 * side + 1, (left + body + 16, top + body - 8)), (3 * side + 1, (left + body - 16, top - 18))):
        draws.append(text(x, y, str(n), 11))
    convert(size, size, draws, out)


def comparator(family, out):
    draws = [text(10, 22, f"Comparator, {family} series", 14),
             shape("polygon 110,50 110,150 200,100", fill="#e8f0ff", stroke="#203060", width=2),
             text(118, 80, "+", 16), text(120, 130, "-", 18),
             shape("line 40,75 110,75", width=2), shape("line 40,125 110,125", width=2),
             shape("line 200,100 270,100", width=2),
             text(10, 70, "VIN+"), text(10, 120, "VIN-"), text(230, 92, "COUT"),
             text(10, 180, "CM2:CM0 choose the inputs and the output pin" if family != "12"
                  else "CM2:CM0 choose GP0, GP1 and the output GP2", 11)]
    convert(300, 200, draws, out)


def analog(family, out):
    channels = {"12": 4, "16": 8, "18": 13}[family]
    draws = [text(10, 22, f"A/D converter, {family} series", 14),
             shape("rectangle 150,50 250,170", fill="#e8fff0", stroke="#206030", width=2),
             text(165, 105, "10-bit", 14), text(172, 125, "A/D", 14),
             shape("polygon 100,50 130,70 130,150 100,170", fill="#f4f4f4", stroke="#404040"),
             shape("line 130,110 150,110", width=2), shape("line 250,110 300,110", width=2),
             text(258, 100, "ADRES")]
    shown = min(channels, 6)
    for i in range(shown):
        y = 60 + i * 20
        draws.append(shape(f"line 55,{y} 100,{y}"))
        label = f"AN{i}" if i < shown - 1 or channels == shown else f"AN{channels - 1}"
        draws.append(text(15, y + 4, label, 11))
    draws.append(text(10, 200, f"{channels} analog inputs, reference VDD or VREF", 11))
    convert(320, 215, draws, out)


def main():
    dip(8, "qor10pin.jpg")   # the 6-pin parts are shown in the 8-pin outline
    dip(8, "qor12pin.jpg")
    dip(18, "qor18pin.jpg")
    dip(28, "qor28pin.jpg")
    dip(40, "qor40pin.jpg")
    quad(64, "qor64pin.jpg")
    quad(80, "qor80pin.jpg")
    for family in ("12", "16", "18"):
        comparator(family, f"com{family}.gif")
        analog(family, f"ad{family}.gif")


if __name__ == "__main__":
    main()
