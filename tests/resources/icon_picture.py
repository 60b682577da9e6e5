"""The application icon's picture as its pixel map gives it, read independently of the build's
icon tool, with the standard 16-colour palette, and the checks of what the picture must show."""

# The standard 16 colours as (red, green, blue), by palette index.
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, GREEN, LIGHT_GREY, DARK_GREY, WHITE = 0, 2, 7, 8, 15
SIZE = 32


def read_map(path):
    """Rows of palette indexes, top row first; None for a transparent pixel."""
    legend = {}
    rows = []
    in_pixels = False
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            if not line or line.startswith("#"):
                continue
            if not in_pixels:
                if line == "pixels":
                    in_pixels = True
                    continue
                symbol, value = line.split()[:2]
                legend[symbol] = None if value == "transparent" else int(value)
            else:
                rows.append([legend[c] for c in line])
    assert len(rows) == SIZE and all(len(r) == SIZE for r in rows), "the map is not 32 x 32"
    return rows


def picture_problems(rows):
    """What in a 32 x 32 picture of palette indexes (None: transparent) differs from the
    program's icon: a monitor frame (black outline, white highlight on top and left, dark grey
    shadow, light grey face) around a black screen with a green grid every third pixel and a
    white sine wave across it, transparent outside the frame."""
    problems = []

    def expect(x, y, wanted, what):
        if rows[y][x] != wanted:
            problems.append(f"({x}, {y}) is {rows[y][x]}, {what} wants {wanted}")

    # The frame: rows 3 to 28, the full width; transparent above and below it.
    top, bottom, left, right = 3, 28, 0, 31
    for y in range(SIZE):
        for x in range(SIZE):
            inside = top <= y <= bottom and left <= x <= right
            if (rows[y][x] is None) == inside:
                problems.append(f"({x}, {y}) should be {'opaque' if inside else 'transparent'}")
    for x in range(left, right + 1):
        expect(x, top, BLACK, "the outline")
        expect(x, bottom, BLACK, "the outline")
    for y in range(top, bottom + 1):
        expect(left, y, BLACK, "the outline")
        expect(right, y, BLACK, "the outline")
    for x in range(left + 1, right - 1):
        expect(x, top + 1, WHITE, "the highlight")
        expect(x + 1, bottom - 1, DARK_GREY, "the shadow")
    for y in range(top + 1, bottom - 1):
        expect(left + 1, y, WHITE, "the highlight")
        expect(right - 1, y + 1, DARK_GREY, "the shadow")
    # The screen, inside two pixels of face.
    sx0, sy0, sx1, sy1 = 4, 7, 27, 24
    for y in range(top + 2, bottom - 1):
        for x in range(left + 2, right - 1):
            if not (sx0 <= x <= sx1 and sy0 <= y <= sy1):
                expect(x, y, LIGHT_GREY, "the face")
    white_rows = {}
    for y in range(sy0, sy1 + 1):
        for x in range(sx0, sx1 + 1):
            if rows[y][x] == WHITE:
                white_rows.setdefault(x, []).append(y)
                continue
            grid = (x - sx0) % 3 == 1 or (y - sy0) % 3 == 1
            expect(x, y, GREEN if grid else BLACK, "the grid")
    # The wave: white in every column of the screen, each column's run touching the next,
    # above the middle in the first half and below it in the second.
    columns = range(sx0, sx1 + 1)
    if sorted(white_rows) != list(columns):
        problems.append(f"the wave misses columns {sorted(set(columns) - set(white_rows))}")
        return problems
    for x in columns:
        ys = white_rows[x]
        if ys != list(range(ys[0], ys[-1] + 1)):
            problems.append(f"the wave breaks up in column {x}")
        if x > sx0:
            prev = white_rows[x - 1]
            if ys[0] > prev[-1] + 1 or ys[-1] < prev[0] - 1:
                problems.append(f"the wave jumps between columns {x - 1} and {x}")
    middle = (sy0 + sy1) / 2
    half = (sx1 - sx0 + 1) // 2
    first = [sum(white_rows[x]) / len(white_rows[x]) for x in columns[:half]]
    second = [sum(white_rows[x]) / len(white_rows[x]) for x in columns[half:]]
    if not (min(first) < middle - 4 and max(second) > middle + 4):
        problems.append("the wave does not rise in the first half and fall in the second")
    return problems
