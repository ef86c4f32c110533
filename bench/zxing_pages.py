#!/usr/bin/python3
"""zxing-cpp alone on a stack of pages, as its Python binding is used: each
page decoded into memory first (not timed), then `read_barcodes` per page for
PDF417 with its defaults.
  zxing_pages.py ROUNDS PAGE...
Prints JSON: the median seconds of a round over the whole stack, and per page
the symbols read, in hex."""
import json
import statistics
import sys
import time

import zxingcpp
from PIL import Image


def main():
    rounds, paths = int(sys.argv[1]), sys.argv[2:]
    pages = [Image.open(path).convert("L") for path in paths]
    for page in pages:
        page.load()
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
