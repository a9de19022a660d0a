# The medians of a Google Benchmark JSON result (written by run.sh's gbench).
import json
import sys


def medians(path):
    runs = json.load(open(path))["benchmarks"]
    return {b["run_name"]: b for b in runs if b.get("aggregate_name") == "median"}


def median(results, name):
    if name not in results:
        sys.exit(f"run.sh: no median for {name}")
    return results[name]


def verdict(ok):
    return "met" if ok else "MISSED"
