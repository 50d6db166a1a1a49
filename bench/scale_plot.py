#!/usr/bin/python3
"""Speed-up against threads (or jobs) as an SVG line plot, with the ideal line: each series given as
NAME:THREADS=RATE,THREADS=RATE,... (rates per second, the first the one-thread rate).

    bench/scale_plot.py OUT.svg "batch:1=218139,2=438685" "resolve_many:1=182447,4=700505"
"""
import sys


def main():
    out, series = sys.argv[1], []
    for arg in sys.argv[2:]:
        name, points = arg.split(":", 1)
        pairs = [tuple(float(v) for v in p.split("=")) for p in points.split(",")]
        base = pairs[0][1] / pairs[0][0]
        series.append((name, [(t, r / base) for t, r in pairs]))
    most = max(t for _, s in series for t, _ in s)
    width, height, left, bottom = 560, 360, 50, 40

    def x(t):
        return left + (width - left - 20) * (t - 1) / max(1, most - 1)

    def y(v):
        return height - bottom - (height - bottom - 20) * v / most

    svg = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
           'font-family="sans-serif" font-size="12">',
           f'<rect width="{width}" height="{height}" fill="white"/>',
           f'<line x1="{x(1)}" y1="{y(1)}" x2="{x(most)}" y2="{y(most)}" stroke="#bbb" '
           'stroke-dasharray="4 4"/>']
    for t in range(1, int(most) + 1):
        svg.append(f'<text x="{x(t):.0f}" y="{height - bottom + 18}" text-anchor="middle">{t}</text>')
        svg.append(f'<text x="{left - 8}" y="{y(t) + 4:.0f}" text-anchor="end">{t}×</text>')
    svg.append(f'<text x="{width / 2}" y="{height - 6}" text-anchor="middle">threads / jobs</text>')
    colours = ["#1f77b4", "#d62728", "#2ca02c", "#9467bd"]
    for n, (name, points) in enumerate(series):
        colour = colours[n % len(colours)]
        line = " ".join(f"{x(t):.0f},{y(v):.0f}" for t, v in points)
        svg.append(f'<polyline points="{line}" fill="none" stroke="{colour}" stroke-width="2"/>')
        svg.append(f'<text x="{left + 10}" y="{24 + 16 * n}" fill="{colour}">{name}</text>')
    svg.append("</svg>")
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(svg) + "\n")


if __name__ == "__main__":
    main()
