#!/usr/bin/python3
"""The stack a receiving clerk scans at the counter: A4 first pages of official
documents, each with its document barcode at the top left and the body text
below, as a scanner delivers them.
  stack_pages.py OUT_DIR DPI clean|degraded SYMBOL.pbm...
Writes OUT_DIR/page-NN.png (clean) or .jpg (degraded), one page a symbol.
Degraded is a cheap office scanner: blurred about a tenth of a millimetre,
noise of 8 grey levels, turned 1.5 degrees (the skew a feeder stays within),
JPEG at quality 75. A module prints 1/96 inch wide, rows two modules high,
as the window's picture prints."""
import sys

import numpy
from PIL import Image, ImageDraw, ImageFilter, ImageFont

from pbm import read_pbm

FONT = "/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc"
BODY = ("为进一步加强政务信息化项目建设管理，提高财政资金使用效益，根据国家有关规定，"
        "结合本省实际，现就有关事项通知如下。各地各部门要高度重视，明确责任分工，"
        "严格项目审批，加强统筹协调，确保各项工作落到实处。项目建设单位应当按照"
        "集约节约的原则编制建设方案，充分利用已有资源，避免重复建设。")


def body_page(dpi, number):
    """A white A4 page at `dpi` with a title and lines of body text in 三号
    (16 pt) type, the symbol's place at the top left kept white."""
    width, height = round(8.27 * dpi), round(11.69 * dpi)
    page = Image.new("L", (width, height), 255)
    draw = ImageDraw.Draw(page)
    title = ImageFont.truetype(FONT, round(22 / 72 * dpi))
    body = ImageFont.truetype(FONT, round(16 / 72 * dpi))
    margin = round(1.1 * dpi)
    top = round(3.0 * dpi)  # below the symbol
    draw.text((width // 2, top), f"关于第{number}批政务信息化项目建设管理的通知", font=title,
              fill=0, anchor="mt")
    line_height = round(16 / 72 * dpi * 1.75)
    per_line = (width - 2 * margin) // round(16 / 72 * dpi)
    text = BODY * 8
    y, at = top + 3 * line_height, number * 7 % len(BODY)
    while y + line_height < height - margin:
        draw.text((margin, y), text[at:at + per_line], font=body, fill=0)
        at += per_line
        y += line_height
    return page


def symbol_picture(path):
    width, height, rows = read_pbm(path)
    # P4 marks black with 1, which PIL reads as white.
    return Image.frombytes("1", (width, height), rows, "raw", "1;I").convert("L")


def scanned(symbol, dpi, degraded, number):
    page = body_page(dpi, number)
    scale = dpi / 96
    # A sensor averages what each of its pixels covers.
    tile = symbol.resize((round(symbol.width * scale), round(symbol.height * scale)), Image.BOX)
    place = (dpi, dpi * 3 // 2)
    if degraded:
        # The sheet lay turned on the glass: turn the whole page about the
        # symbol's centre.
        page.paste(tile, place)
        centre = (place[0] + tile.width / 2, place[1] + tile.height / 2)
        page = page.rotate(1.5 if number % 2 else -1.5, Image.BICUBIC, center=centre,
                           fillcolor=255)
        page = page.filter(ImageFilter.GaussianBlur(0.4 * dpi / 96))
        noise = numpy.random.default_rng(number).normal(0, 8, (page.height, page.width))
        page = Image.fromarray(numpy.clip(numpy.asarray(page) + noise, 0, 255).astype(numpy.uint8))
    else:
        page.paste(tile, place)
    return page


def main():
    out, dpi, condition, symbols = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4:]
    if condition not in ("clean", "degraded") or not symbols:
        sys.exit(__doc__)
    for number, path in enumerate(symbols, 1):
        page = scanned(symbol_picture(path), dpi, condition == "degraded", number)
        if condition == "degraded":
            page.save(f"{out}/page-{number:02d}.jpg", quality=75, dpi=(dpi, dpi))
        else:
            page.save(f"{out}/page-{number:02d}.png", dpi=(dpi, dpi), compress_level=6)


if __name__ == "__main__":
    main()
