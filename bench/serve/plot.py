#!/usr/bin/env python3
"""Draws serve-latency.csv (compare.py) as an SVG with no plotting library: the latency
percentiles p50, p90, p99 and p99.9 of each build against keep-alive connections, both axes
logarithmic, with the requests that waited over wrk's 2 s timeout written under each point.

  bench/serve/plot.py serve-latency.csv serve-latency.svg
"""
import csv
import math
import sys

WIDTH, HEIGHT = 840, 500
LEFT, RIGHT, TOP, BOTTOM = 70, 260, 56, 74
PERCENTILES = ("p50", "p90", "p99", "p99.9")
DASHES = {"p50": "", "p90": "6 3", "p99": "2 3", "p99.9": "10 3 2 3"}
COLOURS = {"before": "#d9730d", "after": "#1f6fb2"}
NAMES = {"before": "thread per connection", "after": "event-driven"}


def read(path):
    rows = list(csv.DictReader(open(path)))
    series = {}
    for row in rows:
        for p in PERCENTILES:
            value = row.get(p + "_us")
            if value:
                series.setdefault((row["build"], p), []).append(
                    (int(row["connections"]), int(value) / 1000, int(row.get("timeouts") or 0)))
    return series


def main():
    source, target = sys.argv[1:3]
    series = read(source)
    connections = sorted({c for points in series.values() for c, _, _ in points})
    values = [ms for points in series.values() for _, ms, _ in points if ms > 0]
    low = 10 ** math.floor(math.log10(min(values)))
    high = 10 ** math.ceil(math.log10(max(values)))
    plot_w, plot_h = WIDTH - LEFT - RIGHT, HEIGHT - TOP - BOTTOM

    def x(c):
        if len(connections) == 1:
            return LEFT + plot_w / 2
        span = math.log(connections[-1]) - math.log(connections[0])
        return LEFT + plot_w * (math.log(c) - math.log(connections[0])) / span

    def y(ms):
        ms = max(ms, low)
        return TOP + plot_h * (1 - (math.log10(ms) - math.log10(low)) /
                               (math.log10(high) - math.log10(low)))

    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{WIDTH}" height="{HEIGHT}" '
           f'font-family="sans-serif" font-size="12">',
           f'<rect width="{WIDTH}" height="{HEIGHT}" fill="white"/>',
           f'<text x="{LEFT}" y="22" font-size="14">tavesk serve: latency percentiles against '
           f'keep-alive connections (wrk, GET /v1/address)</text>',
           f'<text x="{LEFT}" y="40" font-size="11" fill="#555">wrk counts only the answers that '
           f'came within its 2 s timeout; the requests that waited longer are written under each '
           f'point</text>']
    decade = low
    while decade <= high * 1.001:
        out.append(f'<line x1="{LEFT}" x2="{LEFT + plot_w}" y1="{y(decade):.1f}" '
                   f'y2="{y(decade):.1f}" stroke="#ddd"/>')
        label = f"{decade:g} ms"
        out.append(f'<text x="{LEFT - 6}" y="{y(decade) + 4:.1f}" text-anchor="end">{label}</text>')
        decade *= 10
    for c in connections:
        out.append(f'<line x1="{x(c):.1f}" x2="{x(c):.1f}" y1="{TOP}" y2="{TOP + plot_h}" '
                   f'stroke="#eee"/>')
        out.append(f'<text x="{x(c):.1f}" y="{TOP + plot_h + 16}" text-anchor="middle">{c}</text>')
    out.append(f'<text x="{LEFT + plot_w / 2}" y="{HEIGHT - 8}" text-anchor="middle">'
               'keep-alive connections</text>')
    out.append(f'<rect x="{LEFT}" y="{TOP}" width="{plot_w}" height="{plot_h}" fill="none" '
               'stroke="#888"/>')
    legend_y = TOP + 10
    for build in ("before", "after"):
        for p in PERCENTILES:
            points = series.get((build, p))
            if not points:
                continue
            path = " ".join(f"{x(c):.1f},{y(ms):.1f}" for c, ms, _ in points)
            dash = f' stroke-dasharray="{DASHES[p]}"' if DASHES[p] else ""
            out.append(f'<polyline points="{path}" fill="none" stroke="{COLOURS[build]}" '
                       f'stroke-width="2"{dash}/>')
            for c, ms, _ in points:
                out.append(f'<circle cx="{x(c):.1f}" cy="{y(ms):.1f}" r="2.5" '
                           f'fill="{COLOURS[build]}"/>')
            lx = LEFT + plot_w + 14
            out.append(f'<line x1="{lx}" x2="{lx + 28}" y1="{legend_y}" y2="{legend_y}" '
                       f'stroke="{COLOURS[build]}" stroke-width="2"{dash}/>')
            out.append(f'<text x="{lx + 34}" y="{legend_y + 4}">{NAMES[build]} {p}</text>')
            legend_y += 18
        legend_y += 8
        timed_out = [(c, t) for c, _, t in series.get((build, "p50"), []) if t]
        for c, t in timed_out:
            out.append(f'<text x="{x(c):.1f}" y="{TOP + plot_h + 30 + 12 * (build == "after")}" '
                       f'text-anchor="middle" fill="{COLOURS[build]}" font-size="10">'
                       f'{t} waited &gt; 2 s</text>')
    out.append("</svg>")
    with open(target, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    sys.exit(main())
