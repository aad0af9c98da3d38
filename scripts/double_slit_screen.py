#!/usr/bin/env python3
"""Draws the double-slit lesson's screen as an SVG graph, its bands marked
where d sin θ = m λ puts them.

    python3 scripts/double_slit_screen.py LESSON CSV_FOLDER OUT.svg

LESSON is examples/double-slit.txt, CSV_FOLDER where kieselteich-cli wrote
its CSV files (it writes them in its working folder):

    (cd /tmp && kieselteich-cli /path/to/examples/double-slit.txt)
    python3 scripts/double_slit_screen.py examples/double-slit.txt /tmp docs/double-slit-screen.svg

The wavelength comes from the lesson's three probes as a ruler and a clock
would give it: the period from the crests at the first, the speed of a
crest from the first to the far one (the near one tells how many periods
that takes). The angles are seen from the midpoint between the slits where
the waves leave them, the barrier's last column. Prints the wavelength and
the angles, measured and predicted.
"""

import csv
import math
import sys
from pathlib import Path


def lesson_lines(path):
    """The lesson's barrier, probes and screen, as their words give them."""
    barrier, probes, screen = None, [], None
    for line in Path(path).read_text().splitlines():
        words = line.split('#')[0].split()
        if not words:
            continue
        if words[0] == 'barrier':
            barrier = [int(w) for w in words[1:5]]
        elif words[0] == 'probe':
            probes.append((int(words[1]), words[4]))
        elif words[0] == 'screen':
            screen = ([int(w) for w in words[1:5]], words[6])
    return barrier, probes, screen


def peaks(places, values, least=0.0):
    """Local maxima, each placed by the parabola through it and its neighbours."""
    found = []
    for i in range(1, len(values) - 1):
        a, b, c = values[i - 1], values[i], values[i + 1]
        if b > a and b >= c and b >= least:
            curvature = a - 2 * b + c
            found.append(places[i] + (0.5 * (a - c) / curvature if curvature else 0.0))
    return found


def crests(path):
    rows = list(csv.DictReader(open(path)))
    return peaks([int(r['tick']) for r in rows], [int(r['height']) for r in rows])


def delay(first, second):
    """How long after a crest at one probe the next passes the other, on average."""
    waits = [min(t for t in second if t > s) - s for s in first if any(t > s for t in second)]
    return sum(waits) / len(waits)


def wavelength(folder, probes):
    (x0, name0), (x1, name1), (x2, name2) = probes
    first = crests(folder / name0)
    period = (first[-1] - first[0]) / (len(first) - 1)
    rough = (x1 - x0) / delay(first, crests(folder / name1))
    far = delay(first, crests(folder / name2))
    periods = round(((x2 - x0) / rough - far) / period)
    return (x2 - x0) / (far + periods * period) * period


def svg(rows, intensity, middle, textbook, measured):
    width, height = 640, 330
    left, right, top, bottom = 56, 16, 50, 44
    span = max(abs(rows[0] - middle), abs(rows[-1] - middle))
    highest = max(intensity)

    def px(row):
        return left + (row - middle + span) / (2 * span) * (width - left - right)

    def py(value):
        return top + (1 - value / highest) * (height - top - bottom)

    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
           f'viewBox="0 0 {width} {height}" font-family="sans-serif" font-size="12">',
           f'<rect width="{width}" height="{height}" fill="white"/>',
           f'<line x1="{left}" y1="{py(0):.1f}" x2="{width - right}" y2="{py(0):.1f}" '
           'stroke="#444"/>',
           f'<line x1="{left}" y1="{top}" x2="{left}" y2="{py(0):.1f}" stroke="#444"/>']
    for offset in range(-80, 81, 20):
        x = px(middle + offset)
        out.append(f'<line x1="{x:.1f}" y1="{py(0):.1f}" x2="{x:.1f}" y2="{py(0) + 4:.1f}" '
                   'stroke="#444"/>')
        out.append(f'<text x="{x:.1f}" y="{py(0) + 16:.1f}" text-anchor="middle">{offset}</text>')
    out.append(f'<text x="{(left + width - right) / 2}" y="{height - 6}" text-anchor="middle">'
               'cells from the middle row along the screen</text>')
    out.append(f'<text x="14" y="{(top + py(0)) / 2:.1f}" text-anchor="middle" '
               f'transform="rotate(-90 14 {(top + py(0)) / 2:.1f})">mean squared height</text>')
    for m, y in textbook:
        for sign in (-1, 1):
            x = px(middle + sign * y)
            out.append(f'<line x1="{x:.1f}" y1="{top}" x2="{x:.1f}" y2="{py(0):.1f}" '
                       'stroke="#c0392b" stroke-dasharray="4 3"/>')
            out.append(f'<text x="{x:.1f}" y="{top - 4}" text-anchor="middle" '
                       f'fill="#c0392b">{m}</text>')
    points = ' '.join(f'{px(r):.1f},{py(v):.1f}' for r, v in zip(rows, intensity))
    out.append(f'<polyline points="{points}" fill="none" stroke="#1f6fb2" stroke-width="1.5"/>')
    for row in measured:
        value = max(intensity[i] for i, r in enumerate(rows) if abs(r - row) <= 1)
        out.append(f'<circle cx="{px(row):.1f}" cy="{py(value):.1f}" r="3" fill="#1f6fb2"/>')
    out.append(f'<text x="{left}" y="16" fill="#c0392b">'
               'dashed: where d sin θ = m λ puts the maxima, m = 1, 2, 3</text>')
    out.append(f'<text x="{left}" y="32" fill="#1f6fb2">'
               'line: the screen\'s intensity; dots: its maxima</text>')
    out.append('</svg>')
    return '\n'.join(out) + '\n'


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    lesson, folder, target = sys.argv[1], Path(sys.argv[2]), sys.argv[3]
    (column, _, width, spacing), probes, (line, name) = lesson_lines(lesson)
    exit_column = column + 2  # the barrier is three columns thick
    middle = 128  # the slits stand about the middle row
    distance = line[0] - exit_column
    lam = wavelength(folder, probes)

    rows, intensity = [], []
    for row in csv.DictReader(open(folder / name)):
        rows.append(int(row['y']))
        intensity.append(float(row['intensity']))
    found = peaks(rows, intensity, max(intensity) / 4)
    central = min(range(len(found)), key=lambda i: abs(found[i] - middle))
    if central < 3 or central + 3 >= len(found):
        sys.exit(f'{name}: the screen shows {len(found)} maxima, not the central one and three on each side')

    textbook = []
    print(f'wavelength {lam:.3f} cells, slits {spacing} cells apart, screen {distance} cells on')
    for m in (1, 2, 3):
        sine = m * lam / spacing
        predicted = distance * sine / math.sqrt(1 - sine * sine)
        textbook.append((m, predicted))
        for side, row in (('above', found[central - m]), ('below', found[central + m])):
            y = abs(row - middle)
            measured = y / math.hypot(y, distance)
            print(f'm = {m} {side}: {y:.2f} cells, sin θ {measured:.4f} '
                  f'({math.degrees(math.asin(measured)):.2f}°); d sin θ = m λ: {predicted:.2f} '
                  f'cells, sin θ {sine:.4f} ({math.degrees(math.asin(sine)):.2f}°)')
    Path(target).write_text(svg(rows, intensity, middle, textbook, found))


if __name__ == '__main__':
    main()
