"""The symbols the benchmarks draw on pages, as `trelvanic-cli encode --format
pbm` writes them."""


def read_pbm(path):
    """Width, height and the packed rows of a P4 file: "P4", width and height
    in ASCII separated by white space, then the rows, 1 for black."""
    with open(path, "rb") as f:
        data = f.read()
    fields, at = [], 0
    while len(fields) < 3:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    return int(fields[1]), int(fields[2]), data[at + 1:]
