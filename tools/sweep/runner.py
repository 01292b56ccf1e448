"""Runs match tasks in parallel: a local process pool, or a Dask cluster."""
import concurrent.futures
import os

from . import match


def local(tasks, jobs=None):
    """Yields each task's record as it finishes, over `jobs` processes (all cores by default)."""
    jobs = jobs or os.cpu_count() or 1
    with concurrent.futures.ProcessPoolExecutor(max_workers=jobs) as pool:
        futures = [pool.submit(match.run_match, t) for t in tasks]
        for done in concurrent.futures.as_completed(futures):
            yield done.result()


def dask(tasks, address):
    """Yields each task's record as it finishes on the Dask cluster at `address`. The workers
    need the game's binary at the task's path; the code that runs a match travels with the
    tasks."""
    import cloudpickle
    import distributed

    cloudpickle.register_pickle_by_value(match)
    with distributed.Client(address, timeout="20s") as client:
        # pure=False: the same task twice is two matches to play, never a cached result.
        futures = client.map(match.run_match, tasks, pure=False)
        for done in distributed.as_completed(futures):
            yield done.result()
