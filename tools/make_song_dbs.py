#!/usr/bin/env python3
"""Writes the packaged song databases, assets/StreamingAssets/gamedata.db and song_db1.db.

Both hold the empty Song table at user_version 0. The game copies them into persistent storage
on first start; the versioned store then runs its version-1 step, which adds the default songs,
and the plain store sets its own version. Run from anywhere:

    python3 tools/make_song_dbs.py [output folder]
"""
import os
import sqlite3
import sys
import tempfile

# The statement both stores run. The packaged table must have exactly these columns: the stores'
# "CREATE TABLE IF NOT EXISTS" keeps whatever definition the file already has.
CREATE_SONG = ("CREATE TABLE IF NOT EXISTS Song ( id INT PRIMARY KEY, score INT, star INT, "
               "isUnlock INT, isFirstPass INT)")

NAMES = ("gamedata.db", "song_db1.db")


def make(path):
    folder = os.path.dirname(path)
    fd, temp = tempfile.mkstemp(prefix=os.path.basename(path) + ".", dir=folder)
    os.close(fd)
    os.unlink(temp)  # SQLite must create the file itself, or it would see an empty database
    try:
        db = sqlite3.connect(temp, isolation_level=None)
        try:
            db.execute(CREATE_SONG)
            db.execute("PRAGMA user_version = 0")
        finally:
            db.close()
        os.replace(temp, path)
    finally:
        if os.path.exists(temp):
            os.unlink(temp)
    return os.path.getsize(path)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "StreamingAssets")
    os.makedirs(out, exist_ok=True)
    for name in NAMES:
        size = make(os.path.join(out, name))
        print(f"{os.path.join(out, name)}: {size} bytes")


if __name__ == "__main__":
    main()
