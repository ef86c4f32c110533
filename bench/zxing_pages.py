#!/usr/bin/python3
"""zxing-cpp alone on a stack of pages, as its Python binding is used: each
page decoded into memory first (not timed), then `read_barcodes` per page for
PDF417 with its defaults. The page is handed over as a PIL image, or with
--numpy as a NumPy array, which the binding takes without converting it.
  zxing_pages.py [--numpy] ROUNDS PAGE...
Prints JSON: the median seconds of a round over the whole stack, and per page
the symbols read, in hex."""
import json
import statistics
import sys
import time

import numpy
import zxingcpp
from PIL import Image


def main():
    arguments = sys.argv[1:]
    as_array = arguments[0] == "--numpy"
    if as_array:
        arguments.pop(0)
    rounds, paths = int(arguments[0]), arguments[1:]
    pages = [Image.open(path).convert("L") for path in paths]
    for page in pages:
        page.load()
    if as_array:
        pages = [numpy.asarray(page) for page in pages]
    times, read = [], []
    for _ in range(rounds):
        start = time.perf_counter()
        read = [zxingcpp.read_barcodes(page, formats=zxingcpp.BarcodeFormat.PDF417) for page in pages]
        times.append(time.perf_counter() - start)
    print(json.dumps({
        "seconds": statistics.median(times),
        "pages": {path: [symbol.bytes.hex().upper() for symbol in symbols]
                  for path, symbols in zip(paths, read)},
    }))


if __name__ == "__main__":
    main()
