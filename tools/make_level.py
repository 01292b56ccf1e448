#!/usr/bin/env python3
"""Writes the arena templates: Prefab/Level/Level1 and the two boundary columns.

The arena is 240 x 80 units (x -120..120, y -45..35). Fish schools sit on a grid 30 units
apart in x and 40 in y, so that every point of the arena is at most 25 units from a school
(schools steer only within 40 units of the player) and 50 units from a chunk (chunks run
only within 90). Three of the four chunks also hold one poison school; every chunk keeps
ordinary schools, because the AI sharks pick their prey among a chunk's ordinary schools.

The sea floor is a strip from x -500 to 400 under the map transform, which each match shifts
by -100..300 in x: the strip still covers the arena and the camera's widest view past its
edges (26 units) wherever it lands. Scenery scales are relative to the meshes' own sizes
(MESH below). Decorations are placed with a fixed seed, so running this again gives the same
files; the JSON is committed.
"""
import json
import os
import random

OUT = os.path.join(os.path.dirname(__file__), "..", "assets", "Resources", "Prefab")

LEFT, BOTTOM, WIDTH, HEIGHT = -120, -45, 240, 80
RIGHT, TOP = LEFT + WIDTH, BOTTOM + HEIGHT
FLOOR_TOP = BOTTOM - 1.5  # a shark at the bottom edge skims the sand instead of sinking into it
SURFACE = TOP + 1  # and one at the top edge swims just under the surface

# The scenery meshes at scale 1: "seafloor" is 160 wide with its sand at y = 0 and 10 deep,
# "water" 160 wide with its surface at y = 0, "lightray" hangs 22 down from y = 0, "rock" is a
# column about 3 wide and 12 high around its origin, "weed" grows about 2.5 up from y = 0, and
# "bubble" is 0.3 across.
MESH = {"seafloor": (160, 10), "water": (160, 5), "lightray": (3, 22), "rock": (3, 12), "weed": (1, 2.5), "bubble": (0.3, 0.3)}

CHUNK_XS = [-90, -30, 30, 90]
CHUNK_Y = -5
SCHOOL_OFFSETS = [(-15, -20), (15, -20), (-15, 20), (15, 20)]
POISON_OFFSETS = {0: (0, 0), 1: (0, 0), 3: (0, 10)}  # chunk 2 holds the start (10, 10): no poison there

# Drawing order among renderers on the play plane: light behind everything, then the water
# surface, bubbles, the creatures (0..3), then the floor's rocks, the sand over their feet, the
# weeds, and the boundary walls in front: a fish that strays below the floor or past a wall is
# hidden rather than swimming over the sand or the rock.
ORDER = {"lightray": -20, "water": -5, "bubble": -3, "seafloor": 4, "rock": 3, "weed": 5, "column": 6}


def dumps(obj, indent=0, width=120, lead=0):
    flat = json.dumps(obj, separators=(", ", ": "))
    if len(flat) + indent + lead <= width or not isinstance(obj, (dict, list)) or not obj:
        return flat
    pad = " " * (indent + 2)
    if isinstance(obj, dict):
        items = [f"{pad}{json.dumps(k)}: {dumps(v, indent + 2, width, len(k) + 4)}" for k, v in obj.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    items = [pad + dumps(v, indent + 2, width) for v in obj]
    return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"


def write(key, root):
    path = os.path.join(OUT, key + ".json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(dumps({"template": root}) + "\n")


def r1(v):
    v = round(v, 2)
    return int(v) if v == int(v) else v


def scenery(name, mesh, material, position, scale, order=None):
    return {
        "name": name,
        "position": [r1(c) for c in position],
        "scale": [r1(c) for c in scale],
        "components": [{"type": "MeshRenderer", "mesh": mesh, "material": f"Materials/{material}",
                        "sortingOrder": ORDER[mesh] if order is None else order}],
    }


def sized(mesh, width, height):
    """The scale that gives `mesh` this world size."""
    w, h = MESH[mesh]
    return (width / w, height / h, 1)


def sea_floor(rng):
    children = []
    # Pieces overlap by 10 units; 15 deep, so that the widest view from the bottom edge
    # (14.4 units down) still ends in sand.
    for i, x in enumerate(range(-500, 401, 150)):
        children.append(scenery(f"seafloor{i}", "seafloor", "Seafloor", (x, FLOOR_TOP, 0), sized("seafloor", 160, 15)))
    # Rocks keep roughly the mesh's upright shape (squashed flat it reads as a stack of discs)
    # and stand half buried, so that only a spire of 3 to 6 units shows above the sand.
    x, i = -500.0, 0
    while x <= 400:
        h = rng.uniform(6, 12)
        children.append(scenery(f"rock{i}", "rock", "Rock", (x, FLOOR_TOP - h * 0.02, 0), sized("rock", h * 0.5, h)))
        x += rng.uniform(30, 60)
        i += 1
    x, i = -500.0, 0
    while x <= 400:
        h = rng.uniform(3, 7)
        children.append(scenery(f"weed{i}", "weed", "Weed", (x, FLOOR_TOP - 0.3, 0), sized("weed", 1.3, h)))
        x += rng.uniform(10, 26)
        i += 1
    return {"name": "map", "position": [0, 0, 0], "children": children}


def school(kind, name, path, local):
    return {
        "name": name,
        "position": [local[0], local[1], 0],
        "components": [{"type": kind, "target": {"child": f"{path}/targer"}, "spawnPos": {"child": f"{path}/spawnPos"}}],
        "children": [{"name": "targer", "position": [0, 0, 0]}, {"name": "spawnPos", "position": [0, 0, 0]}],
    }


def chunk(index, x):
    name = f"chunk{index}"
    schools = [school("BoidsManager", f"school{i}", f"{name}/school{i}", off) for i, off in enumerate(SCHOOL_OFFSETS)]
    if index in POISON_OFFSETS:
        schools.append(school("PoisionBoidsManager", "poison0", f"{name}/poison0", POISON_OFFSETS[index]))
    return {"name": name, "position": [x, CHUNK_Y, 0], "components": [{"type": "BoidsChunk"}], "children": schools}


def level():
    rng = random.Random(7)
    children = [sea_floor(rng)]
    # The surface does not move with the map. One piece stretched over the arena and the widest
    # view: two overlapping pieces showed a brighter band where their glows added up.
    children.append(scenery("water", "water", "Water", (0, SURFACE, 0), sized("water", 320, 5)))
    for i, x in enumerate(range(-100, 101, 40)):
        children.append(scenery(f"lightray{i}", "lightray", "Lightray", (x + rng.uniform(-8, 8), SURFACE, 0),
                                sized("lightray", rng.uniform(4, 7), 30)))
    for i in range(10):
        s = rng.uniform(0.4, 1.0)
        children.append(scenery(f"bubble{i}", "bubble", "Bubble",
                                (rng.uniform(LEFT + 5, RIGHT - 5), rng.uniform(BOTTOM + 5, TOP - 3), 0), sized("bubble", s, s)))
    children += [chunk(i, x) for i, x in enumerate(CHUNK_XS)]
    return {
        "name": "Level1",
        "components": [{"type": "LevelProxy", "limit": [LEFT, BOTTOM, WIDTH, HEIGHT], "map": {"child": "map"}}],
        "children": children,
    }


def column(name, side):
    """A rock wall standing just outside one edge; `side` is +1 for the right edge, -1 for the left."""
    mid = (BOTTOM + TOP) / 2
    wall = ORDER["column"]
    return {
        "name": name,
        "children": [
            scenery("column", "rock", "Rock", (side * 8, mid, 0), sized("rock", 16, 130), wall),
            scenery("spur0", "rock", "Rock", (side * 1.5, BOTTOM + 2, 0), sized("rock", 5, 12), wall),
            scenery("spur1", "rock", "Rock", (side * 1, mid + 6, 0), sized("rock", 4, 10), wall),
            scenery("spur2", "rock", "Rock", (side * 0.5, TOP - 5, 0), sized("rock", 3.5, 9), wall),
        ],
    }


def main():
    write("Level/Level1", level())
    # The left-boundary template stands at the larger x and the right one at the smaller x.
    write("Gameplay/LimitLeft", column("LimitLeft", +1))
    write("Gameplay/LimitRight", column("LimitRight", -1))


if __name__ == "__main__":
    main()
