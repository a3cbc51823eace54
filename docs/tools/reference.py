"""The block reference's tables: reads the list that quorvelin_blocks writes, and folds the rows that repeat."""

import math
import re
from collections import Counter
from dataclasses import dataclass, field

NUMBER = re.compile(r"(\d+)")
QUANTITY = re.compile(r"([-+x[]|[LR] )?\d.*")
ROUTES = {"d": "target", "s": "source", "ds": "both", "": ""}


@dataclass
class Parameter:
    name: str
    range: str
    default: str
    routes: str


@dataclass
class Block:
    name: str
    parameters: list = field(default_factory=list)


def tidy(text):
    """Without the padding and the trailing zeros of a display, and with a real degree sign."""
    text = re.sub(r"(\d\.\d*?)0+(?!\d)", r"\1", " ".join(text.split()))
    text = re.sub(r"(\d)\.(?!\d)", r"\1", text)
    return re.sub(r"(\d)o$", r"\1°", text)


def range_of(texts):
    """A choice lists its values; a quantity gives its ends."""
    values = list(dict.fromkeys(filter(None, texts)))
    if len(values) < 2:
        return "depends on other settings"
    words = [value for value in values if not QUANTITY.fullmatch(value)]
    has_gap = "" in texts[1:texts.index(values[-1])]
    if not has_gap and (len(words) > 2 or words == values):
        return ", ".join(values)
    return f"{values[0]} to {values[-1]}"


def read_blocks(path):
    """The blocks by their codes."""
    blocks = {}
    for line in path.read_text("utf-8").splitlines():
        kind, *fields = line.split("\t")
        if kind == "block":
            block = blocks[fields[0]] = Block(fields[1])
            continue
        name, access, default, *texts = fields
        shown = (range_of(list(map(tidy, texts))), tidy(default)) if "w" in access else ("an output", "")
        block.parameters.append(Parameter(" ".join(name.split()), *shown, ROUTES[access.replace("w", "")]))
    return blocks


def joint_name(names):
    """"tap 1–8 time" for the eight of them. None unless that stands for exactly these names."""
    columns = [list(dict.fromkeys(column)) for column in zip(*map(NUMBER.split, names))]
    runs = [column for column in columns if len(column) > 1]
    if math.prod(map(len, runs)) != len(set(names)) or any(int(run[-1]) - int(run[0]) != len(run) - 1 for run in runs):
        return None
    return "".join(column[0] if len(column) == 1 else f"{column[0]}–{column[-1]}" for column in columns)


def joint_default(family):
    (usual, count), *_ = Counter(row.default for row in reversed(family)).most_common()
    if count == len(family):
        return usual
    if count == len(family) - 1 and family[0].default != usual:
        return f"{family[0].default} for the first, else {usual}"
    return ", ".join(row.default for row in family) if len(family) <= 8 else "various"


def fold(parameters):
    """One row for each family of rows that differ only in the numbers of their names and in their defaults."""
    families = {}
    for row in parameters:
        families.setdefault((NUMBER.sub("#", row.name), row.range, row.routes), []).append(row)
    folded = []
    for family in families.values():
        name = joint_name([row.name for row in family])
        folded += [Parameter(name, family[0].range, joint_default(family), family[0].routes)] if name else family
    return folded
