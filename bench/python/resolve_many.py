#!/usr/bin/python3
"""Benchmark of the Python module: resolve_many over many addresses on 1, 2, 4, 8 and 16 threads,
the cost per address of the Python layer against the control's own C++ loop, and a Dask
LocalCluster of 4 worker processes against 1. All figures come from one run and are given as
ratios beside the times, since the machine's other load moves the times more than the ratios.

    PYTHONPATH=build/python /usr/bin/python3 bench/python/resolve_many.py [--count 1000000]
"""

import argparse
import os
import pathlib
import re
import sys
import time
import zipfile

ROOT = pathlib.Path(__file__).resolve().parents[2]


def national_addresses(ken_all, count):
    """count addresses written from the national file's records, spread over all of them."""
    with zipfile.ZipFile(ken_all) as z:
        name = next(n for n in z.namelist() if n.lower().endswith(".csv"))
        lines = z.read(name).decode("cp932").splitlines()
    records = []
    for line in lines:
        f = [c.strip('"') for c in line.split(",")]
        town = re.sub(r"（.*", "", f[8])
        records.append((f[6], f[7], "" if town == "以下に掲載がない場合" else town))
    out = []
    for i in range(count):
        pref, city, town = records[(i * 7919) % len(records)]
        if i % 3 == 0:
            out.append(f"{pref}{city}{town}{i % 9 + 1}-{i % 13 + 1}-{i % 7 + 1}")
        elif i % 3 == 1:
            out.append(f"{city}{town}{i % 5 + 1}丁目{i % 11 + 1}番地")
        else:
            out.append(f"{pref}{city}{town}{i % 20 + 1}番{i % 4 + 1}号 ハイツ{i % 9 + 1}01号室")
    return out


def timed(call):
    """Seconds that call takes; what it answers is freed after the clock stops."""
    start = time.perf_counter()
    result = call()
    seconds = time.perf_counter() - start
    del result
    return seconds


def bar(ratio, scale=4):
    return "#" * max(1, round(ratio * scale))


def threads_figures(d, addresses, counts):
    """resolve_many on each thread count, and beside it the controls' own C++ loop on as many
    threads: the second shows what the machine gives, the first what the module keeps of it."""
    print(f"\nresolve_many over {len(addresses):,} addresses (C++ loop: the controls alone)")
    print(f"{'threads':>7} {'seconds':>8} {'addr/s':>10} {'speed-up':>8} {'per thread':>10}"
          f" {'C++ loop s':>10} {'speed-up':>8} {'per thread':>10}")
    base = loop_base = None
    for n in counts:
        seconds = timed(lambda: d.resolve_many(addresses, threads=n))
        loop = d._time_control_loop(addresses, n)
        base = base or seconds
        loop_base = loop_base or loop
        speedup, loop_speedup = base / seconds, loop_base / loop
        print(f"{n:>7} {seconds:>8.2f} {len(addresses) / seconds:>10,.0f} {speedup:>8.2f} "
              f"{speedup / n:>10.2f} {loop:>10.2f} {loop_speedup:>8.2f} {loop_speedup / n:>10.2f}"
              f"  {bar(speedup)}")


def overhead_figures(d, addresses):
    n = len(addresses)
    control = d._time_control_loop(addresses)
    many = timed(lambda: d.resolve_many(addresses, threads=1))
    columns = timed(lambda: d.resolve_columns(addresses, 1))
    single = timed(lambda: [d.resolve(a) for a in addresses])
    resolutions = d.resolve_many(addresses, threads=1)
    free = timed(resolutions.clear)
    print(f"\nper address, one thread, {n:,} addresses")
    for name, seconds in (("control's C++ loop", control), ("resolve_many", many),
                          ("pandas columns", columns), ("resolve() each", single)):
        print(f"{name:>20} {seconds / n * 1e6:>7.2f} us  x{seconds / control:.2f}  "
              f"overhead {(seconds - control) / n * 1e6:+.2f} us")
    print(f"{'freeing Resolutions':>20} {free / n * 1e6:>7.2f} us")


def dask_figures(dic, addresses, partitions):
    import dask.dataframe as dd
    import distributed
    import pandas as pd

    import tavesk.dask

    frame = dd.from_pandas(pd.DataFrame({"address": addresses}), npartitions=partitions)
    print(f"\ndask LocalCluster, {len(addresses):,} rows in {partitions} partitions")
    base = None
    for workers in (1, 4):
        with distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                      dashboard_address=None) as cluster, \
                distributed.Client(cluster) as client:
            # Each worker opens the dictionary before the clock starts.
            client.run(lambda path: tavesk.dask.dictionary_for(path) and None, dic)
            seconds = timed(lambda: tavesk.dask.resolve(frame, "address", dic).compute())
        base = base or seconds
        print(f"{workers:>2} workers {seconds:>7.2f} s  speed-up {base / seconds:.2f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dic", default=os.environ.get("TAVESK_DIC", str(ROOT / "build" / "PostCode.idx")))
    parser.add_argument("--ken-all", default=str(ROOT.parent / "shared" / "data" / "ken_all.zip"))
    parser.add_argument("--count", type=int, default=1_000_000)
    parser.add_argument("--threads", default="1,2,4,8,16")
    parser.add_argument("--overhead-count", type=int, default=200_000)
    parser.add_argument("--dask-rows", type=int, default=400_000)
    parser.add_argument("--dask-partitions", type=int, default=32)
    args = parser.parse_args()

    import tavesk

    d = tavesk.Dictionary(args.dic)
    addresses = national_addresses(args.ken_all, args.count)
    print(f"{os.cpu_count()} cores, load average {os.getloadavg()[0]:.1f}, dictionary {args.dic}")
    d.resolve_many(addresses[:20000], threads=16)  # every pool control opened, the image read
    threads_figures(d, addresses, [int(n) for n in args.threads.split(",")])
    overhead_figures(d, addresses[: args.overhead_count])
    if args.dask_rows:
        dask_figures(args.dic, addresses[: args.dask_rows], args.dask_partitions)
    return 0


if __name__ == "__main__":
    sys.exit(main())
