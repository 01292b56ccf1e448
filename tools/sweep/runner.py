"""Runs match tasks in parallel: a local process pool, or a Dask cluster."""
import concurrent.futures
import os

from . import match

# Matches one cluster task plays: enough that scheduling costs little beside the matches
# (about 0.1 s each), few enough that the work spreads over every worker.
BATCH = 25


class WorkerMismatch(Exception):
    """A cluster worker would play with another game or tuning than this machine's."""


def local(tasks, jobs=None):
    """Yields each task's record as it finishes, over `jobs` processes (all cores by default)."""
    jobs = jobs or os.cpu_count() or 1
    with concurrent.futures.ProcessPoolExecutor(max_workers=jobs) as pool:
        futures = [pool.submit(match.run_match, t) for t in tasks]
        for done in concurrent.futures.as_completed(futures):
            yield done.result()


def check_workers(client, binary, flags, expected):
    """Asks every worker of `client` what it would play with; raises WorkerMismatch naming the
    first worker whose binary is missing or whose build or tuning hash differs from `expected`."""
    found = client.run(match.check_worker, binary, list(flags))
    if not found:
        raise WorkerMismatch("the cluster has no workers")
    for address, what in sorted(found.items()):
        if not what["exists"]:
            raise WorkerMismatch(f"worker {address} has no game at {binary}")
        for key in ("build", "resources"):
            if what[key] != expected[key]:
                raise WorkerMismatch(f"worker {address} plays another {key}: {what[key]} where this machine has "
                                     f"{expected[key]} ({binary})")
    return sorted(found)


def dask(tasks, address, expected):
    """Yields each task's record as it finishes on the Dask cluster at `address`, after checking
    that every worker has the game at the task's path with the build and tuning hashes of
    `expected`. The code that runs a match travels with the tasks; work goes out in batches."""
    import cloudpickle
    import distributed

    cloudpickle.register_pickle_by_value(match)
    with distributed.Client(address, timeout="20s") as client:
        if tasks:
            check_workers(client, tasks[0]["binary"], tasks[0]["flags"], expected)
        batches = [tasks[i:i + BATCH] for i in range(0, len(tasks), BATCH)]
        # pure=False: the same batch twice is matches to play again, never a cached result.
        futures = client.map(match.run_batch, batches, pure=False)
        for done in distributed.as_completed(futures):
            yield from done.result()
