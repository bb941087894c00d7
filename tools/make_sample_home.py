#!/usr/bin/env python3
"""Write synthetic aMSN home folders for trying out and measuring RETRATERO.

aMSN keeps, under <home>/.amsn/, one folder per account, named after the
account address with '@' and '.' turned into '_' (ana@hotmail.com becomes
ana_hotmail_com); the profiles file beside them lists the accounts' real
addresses.  Each account folder has displaypic/cache/, which holds pairs
<name>.dat / <name>.png, <name> being 56 lower-case hexadecimal digits.
The .dat file holds two lines: the Unix time (seconds) when the picture
arrived, then the address of the contact who sent it.  Older versions keep
every pair directly in the cache ("flat"); aMSN 0.98 and later keep each
contact's pairs in a folder of the cache named after the contact's address
("per contact"), and a .dat there may leave the address line empty.  A cache
upgraded from an older version holds both.

Two modes:

  sample DEST [--force]
      A small but complete home folder: profiles file, plugins and skins
      folders, and six accounts.  Flat caches: carl@gmail.com (3 contacts,
      5 pictures), eva@hotmail.com (empty cache), ana@hotmail.com (4
      contacts, 7 pictures) and bob@hotmail.es (60 contacts, 300 pictures).
      lucia.perez@live.com has a folder per contact (6 contacts, 16
      pictures; two of them, ana@hotmail.com and ana@hotmail.es, share a
      user part; one .dat has an empty address line; its owner's display
      pictures and emoticons, one animated, beside the cache) and jorge.ruiz@msn.com
      a mixed cache (4 contacts, 10 pictures; one contact in both layouts).
      Both addresses are dotted, which only the profiles file tells.  The
      pictures are real 96x96 PNG avatars (needs PIL), each with its
      arrival time as modification time.

  bench DEST --pictures N --contacts M [--layout flat|percontact]
             [--min-size B] [--max-size B] [--seed S] [--no-pictures]
             [--force]
      One account, bench@hotmail.com, whose cache holds N pictures spread
      over M contacts, all in the cache itself (flat, the default) or in a
      folder per contact (percontact).  The .png files are a PNG signature
      and header followed by pseudo-random bytes (not decodable images),
      sizes spread uniformly between --min-size and --max-size.  Does not
      need PIL.

Both modes are deterministic: the same arguments give identical files.
When the running Python lacks PIL, the sample mode runs itself again with
/usr/bin/python3 (where Debian's python3-pil is installed).

The functions are importable for test code, for instance:

    from make_sample_home import write_cache, make_avatar
    a = "ana@hotmail.com"
    write_cache(cache_dir, [(a, make_avatar(a)), (a, make_avatar(a, 1))])
    write_cache(cache_dir, [("", make_avatar(a, 2), None, None, a)])
"""

import argparse
import colorsys
import hashlib
import io
import os
import random
import shutil
import struct
import sys
import time as _time
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def _png_chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data
            + struct.pack(">I", zlib.crc32(kind + data)))


def gif(width, height, colours=((255, 204, 0), (220, 40, 40)), frames=1):
    """GIF bytes of width x height, each frame filled with one of the two
    colours in turn (more than one frame: an animation that loops), as
    aMSN keeps an animated emoticon or display picture under a .png name."""
    def lzw(index, count):
        # A clear code before every two pixels keeps the codes 3 bits wide.
        codes = []
        for i in range(0, count, 2):
            codes += [4] + [index] * min(2, count - i)
        codes.append(5)
        bits = nbits = 0
        packed = bytearray()
        for code in codes:
            bits |= code << nbits
            nbits += 3
            while nbits >= 8:
                packed.append(bits & 255)
                bits >>= 8
                nbits -= 8
        if nbits:
            packed.append(bits)
        blocks = bytearray([2])
        for i in range(0, len(packed), 255):
            chunk = packed[i:i + 255]
            blocks += bytes([len(chunk)]) + chunk
        return bytes(blocks) + b"\0"

    size = struct.pack("<HH", width, height)
    data = b"GIF89a" + size + b"\xf0\x00\x00" + bytes(colours[0]) + bytes(colours[1])
    if frames > 1:
        data += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    for frame in range(frames):
        data += b"\x21\xf9\x04\x04\x32\x00\x00\x00"      # half a second each
        data += b"\x2c\x00\x00\x00\x00" + size + b"\x00" + lzw(frame % 2, width * height)
    return data + b"\x3b"


# Start of the fake pictures: the signature and a genuine IHDR chunk
# (96x96, 8-bit RGB), so tools that sniff the header see a PNG.
FAKE_PNG_HEAD = PNG_SIGNATURE + _png_chunk(
    b"IHDR", struct.pack(">IIBBBBB", 96, 96, 8, 2, 0, 0, 0))

# 2006-01-01 00:00:00 UTC .. 2011-12-31 23:59:59 UTC
TIME_FIRST = 1136073600
TIME_LAST = 1325375999

AVATAR_SIZE = 96
SAMPLE_SEED = 20060101


# ---------------------------------------------------------------------------
# Layout helpers
# ---------------------------------------------------------------------------

def account_folder_name(address):
    """Folder name aMSN uses for an account: '@' and '.' become '_'."""
    return address.replace("@", "_").replace(".", "_")


def cache_dir_of(amsn_dir, address):
    """Path of the picture cache of one account inside a .amsn folder."""
    return os.path.join(amsn_dir, account_folder_name(address),
                        "displaypic", "cache")


def picture_name(*parts):
    """56-digit lower-case hexadecimal name (sha224) derived from parts."""
    h = hashlib.sha224()
    for p in parts:
        if not isinstance(p, bytes):
            p = str(p).encode("utf-8")
        h.update(struct.pack(">I", len(p)))
        h.update(p)
    return h.hexdigest()


def dat_text(when, address):
    """Contents of a .dat file: the time, then the address, each ending
    in a newline; for address None, the time alone with no newline (a
    file cut short)."""
    if address is None:
        return "%d" % int(when)
    return "%d\n%s\n" % (int(when), address)


def default_time(address, index):
    """Deterministic arrival time in 2006-2011 for an entry without one."""
    digest = hashlib.sha224(("%s\n%d" % (address, index)).encode()).digest()
    span = TIME_LAST - TIME_FIRST + 1
    return TIME_FIRST + int.from_bytes(digest[:8], "big") % span


_OPEN_FLAGS = (os.O_WRONLY | os.O_CREAT | os.O_TRUNC
               | getattr(os, "O_BINARY", 0))


def write_file(path, data):
    """Write bytes to path (created or truncated), with few system calls."""
    fd = os.open(path, _OPEN_FLAGS, 0o644)
    try:
        view = memoryview(data)
        while view:
            view = view[os.write(fd, view):]
    finally:
        os.close(fd)


def write_cache(cache_dir, entries, stamp=False):
    """Write pairs <name>.dat / <name>.png into cache_dir (created if needed).

    entries: iterable of tuples (address, picture[, when[, name[, folder]]]).
      address  contact address, written as is on the second line of the .dat
               ("" leaves that line empty, None writes the time alone)
      picture  bytes of the .png file, or None to write only the .dat file
      when     Unix time in seconds (default: deterministic, 2006-2011)
      name     56-hex name (default: sha224 of address, time, position and
               the first bytes of the picture; made unique within the call)
      folder   contact folder inside cache_dir for the pair (created if
               needed), or None for the cache itself
    stamp: give each .png its arrival time as access and modification time.

    Returns the list of (name, address, when) written, in order.
    """
    os.makedirs(cache_dir, exist_ok=True)
    written = []
    used = set()
    folders = set()
    for index, entry in enumerate(entries):
        address, picture = entry[0], entry[1]
        key = address if address is not None else ""
        when = entry[2] if len(entry) > 2 and entry[2] is not None \
            else default_time(key, index)
        name = entry[3] if len(entry) > 3 and entry[3] is not None else None
        folder = entry[4] if len(entry) > 4 else None
        if name is None:
            head = picture[:64] if picture is not None else b""
            size = len(picture) if picture is not None else -1
            name = picture_name(key, when, index, size, head)
            bump = 0
            while name in used:
                bump += 1
                name = picture_name(key, when, index, size, head, bump)
        used.add(name)
        where = cache_dir
        if folder is not None:
            where = os.path.join(cache_dir, folder)
            if folder not in folders:
                os.makedirs(where, exist_ok=True)
                folders.add(folder)
        base = os.path.join(where, name)
        # surrogateescape: an address from os.fsdecode keeps its bytes,
        # well-formed UTF-8 or not.
        write_file(base + ".dat",
                   dat_text(when, address).encode("utf-8", "surrogateescape"))
        if picture is not None:
            write_file(base + ".png", picture)
            if stamp:
                os.utime(base + ".png", (int(when), int(when)))
        written.append((name, address, int(when)))
    return written


def write_profiles(amsn_dir, addresses):
    """Write the .amsn/profiles text file listing the accounts."""
    with open(os.path.join(amsn_dir, "profiles"), "w", encoding="utf-8",
              errors="surrogateescape",
              newline="\n") as f:
        f.write("amsn_profiles_version 1\n")
        for a in addresses:
            f.write("%s 0\n" % a)


def prepare_amsn_dir(dest, force):
    """Create DEST/.amsn with its plugins and skins folders.

    Refuses (FileExistsError) when DEST/.amsn exists, unless force, which
    removes it first.  Returns the path of DEST/.amsn.
    """
    amsn_dir = os.path.join(dest, ".amsn")
    if os.path.lexists(amsn_dir):
        if not force:
            raise FileExistsError(
                "%s already exists (use --force to replace it)" % amsn_dir)
        if os.path.isdir(amsn_dir) and not os.path.islink(amsn_dir):
            shutil.rmtree(amsn_dir)
        else:
            os.remove(amsn_dir)
    os.makedirs(os.path.join(amsn_dir, "plugins"))
    os.makedirs(os.path.join(amsn_dir, "skins"))
    return amsn_dir


# ---------------------------------------------------------------------------
# Avatars
# ---------------------------------------------------------------------------

# A 5x7 pixel font of our own, for the initials: 7 rows of 5 cells.
_GLYPHS = {
    "A": ".###. #...# #...# ##### #...# #...# #...#",
    "B": "####. #...# #...# ####. #...# #...# ####.",
    "C": ".###. #...# #.... #.... #.... #...# .###.",
    "D": "####. #...# #...# #...# #...# #...# ####.",
    "E": "##### #.... #.... ####. #.... #.... #####",
    "F": "##### #.... #.... ####. #.... #.... #....",
    "G": ".###. #...# #.... #.### #...# #...# .####",
    "H": "#...# #...# #...# ##### #...# #...# #...#",
    "I": ".###. ..#.. ..#.. ..#.. ..#.. ..#.. .###.",
    "J": "..### ...#. ...#. ...#. ...#. #..#. .##..",
    "K": "#...# #..#. #.#.. ##... #.#.. #..#. #...#",
    "L": "#.... #.... #.... #.... #.... #.... #####",
    "M": "#...# ##.## #.#.# #.#.# #...# #...# #...#",
    "N": "#...# #...# ##..# #.#.# #..## #...# #...#",
    "O": ".###. #...# #...# #...# #...# #...# .###.",
    "P": "####. #...# #...# ####. #.... #.... #....",
    "Q": ".###. #...# #...# #...# #.#.# #..#. .##.#",
    "R": "####. #...# #...# ####. #.#.. #..#. #...#",
    "S": ".#### #.... #.... .###. ....# ....# ####.",
    "T": "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#..",
    "U": "#...# #...# #...# #...# #...# #...# .###.",
    "V": "#...# #...# #...# #...# #...# .#.#. ..#..",
    "W": "#...# #...# #...# #.#.# #.#.# #.#.# .#.#.",
    "X": "#...# #...# .#.#. ..#.. .#.#. #...# #...#",
    "Y": "#...# #...# .#.#. ..#.. ..#.. ..#.. ..#..",
    "Z": "##### ....# ...#. ..#.. .#... #.... #####",
    "0": ".###. #...# #..## #.#.# ##..# #...# .###.",
    "1": "..#.. .##.. ..#.. ..#.. ..#.. ..#.. .###.",
    "2": ".###. #...# ....# ...#. ..#.. .#... #####",
    "3": "##### ...#. ..#.. ...#. ....# #...# .###.",
    "4": "...#. ..##. .#.#. #..#. ##### ...#. ...#.",
    "5": "##### #.... ####. ....# ....# #...# .###.",
    "6": "..##. .#... #.... ####. #...# #...# .###.",
    "7": "##### ....# ...#. ..#.. .#... .#... .#...",
    "8": ".###. #...# #...# .###. #...# #...# .###.",
    "9": ".###. #...# #...# .#### ....# ...#. .##..",
}
_GLYPHS = {k: v.replace(" ", "") for k, v in _GLYPHS.items()}
_GLYPH_UNKNOWN = "#####" + "#...#" * 5 + "#####"


def initials_of(address):
    """Up to two upper-case initials from the local part of an address."""
    local = address.split("@", 1)[0]
    words, cur = [], ""
    for ch in local:
        if ch.isalpha():
            cur += ch
        else:
            if cur:
                words.append(cur)
            cur = ""
    if cur:
        words.append(cur)
    if len(words) >= 2:
        s = words[0][0] + words[1][0]
    elif words:
        s = words[0][:2]
    else:
        s = (local[:2] or "?")
    return s.upper()


def contact_hue(address):
    """Hue (0..1) fixed for an address, whatever the letter case."""
    d = hashlib.sha224(address.lower().encode("utf-8")).digest()
    return int.from_bytes(d[:4], "big") / 2.0 ** 32


def _rgb(h, s, v):
    r, g, b = colorsys.hsv_to_rgb(h % 1.0, max(0.0, min(1.0, s)),
                                  max(0.0, min(1.0, v)))
    return (int(r * 255 + 0.5), int(g * 255 + 0.5), int(b * 255 + 0.5))


# hue offsets of the successive pictures of one contact
_HUE_STEPS = (0.0, 0.04, -0.04, 0.08, -0.08, 0.02, -0.06, 0.06, -0.02)


def make_avatar(address, variant=0, size=AVATAR_SIZE):
    """PNG bytes of a generated avatar for a contact.

    The background colour depends on the address, the initials are drawn
    large; variant (0, 1, 2...) shifts the hue slightly, changes the
    background pattern and the number of small dots in the lower right
    corner (variant + 1), so pictures of one contact look related but
    differ.  Needs PIL.
    """
    from PIL import Image, ImageDraw

    k = 4                      # draw 4x larger, then scale down (smooth edges)
    big = size * k
    hue = contact_hue(address) + _HUE_STEPS[variant % len(_HUE_STEPS)]
    top = _rgb(hue, 0.45, 0.95)
    bottom = _rgb(hue, 0.75, 0.62)
    img = Image.new("RGB", (big, big), top)
    draw = ImageDraw.Draw(img)

    # vertical gradient
    for y in range(big):
        t = y / (big - 1)
        c = tuple(int(a + (b - a) * t + 0.5) for a, b in zip(top, bottom))
        draw.line([(0, y), (big - 1, y)], fill=c)

    # background pattern, one per variant
    pat = _rgb(hue + 0.08, 0.55, 0.98)
    kind = variant % 5
    if kind == 1:              # diagonal stripes
        step = 12 * k
        for x in range(-big, big, step):
            draw.polygon([(x, big), (x + step // 2, big),
                          (x + step // 2 + big, 0), (x + big, 0)], fill=pat)
    elif kind == 2:            # dots
        step = 16 * k
        r = 3 * k
        for yy in range(step // 2, big, step):
            for xx in range(step // 2, big, step):
                draw.ellipse([xx - r, yy - r, xx + r, yy + r], fill=pat)
    elif kind == 3:            # concentric rings
        c = big // 2
        for r in range(big, 0, -10 * k):
            draw.ellipse([c - r, c - r, c + r, c + r], outline=pat,
                         width=3 * k)
    elif kind == 4:            # checkerboard
        step = 12 * k
        for yy in range(0, big, step):
            for xx in range(0, big, step):
                if (xx // step + yy // step) % 2 == 0:
                    draw.rectangle([xx, yy, xx + step - 1, yy + step - 1],
                                   fill=pat)

    # disc behind the initials
    c = big // 2
    r = 40 * k
    draw.ellipse([c - r, c - r, c + r, c + r], fill=_rgb(hue, 0.80, 0.45))
    draw.ellipse([c - r, c - r, c + r, c + r], outline=(255, 255, 255),
                 width=2 * k)

    # initials, 5x7 glyphs made of square cells
    text = initials_of(address)
    cell = (6 if len(text) > 1 else 8) * k
    gap = cell
    width = len(text) * 5 * cell + (len(text) - 1) * gap
    height = 7 * cell
    x0 = (big - width) // 2
    y0 = (big - height) // 2
    shadow = _rgb(hue, 0.9, 0.2)
    for offset, colour in (((k * 2), shadow), (0, (255, 255, 255))):
        for n, ch in enumerate(text):
            glyph = _GLYPHS.get(ch, _GLYPH_UNKNOWN)
            gx = x0 + n * (5 * cell + gap)
            for i, on in enumerate(glyph):
                if on == "#":
                    px = gx + (i % 5) * cell + offset
                    py = y0 + (i // 5) * cell + offset
                    draw.rectangle([px, py, px + cell - 1, py + cell - 1],
                                   fill=colour)

    # variant + 1 small dots, lower right corner
    dr = 3 * k
    for n in range(min(variant + 1, 6)):
        cx = big - (7 + 8 * n) * k
        cy = big - 7 * k
        draw.ellipse([cx - dr, cy - dr, cx + dr, cy + dr],
                     fill=(255, 255, 255), outline=shadow, width=k)

    img = img.resize((size, size), Image.LANCZOS)
    out = io.BytesIO()
    img.save(out, format="PNG")
    return out.getvalue()


# ---------------------------------------------------------------------------
# Sample home
# ---------------------------------------------------------------------------

FIRST_NAMES = [
    "alberto", "alicia", "alvaro", "ana", "andres", "angela", "antonio",
    "beatriz", "carlos", "carmen", "cristina", "david", "diego", "elena",
    "enrique", "esther", "fernando", "francisco", "gloria", "ignacio", "ines",
    "isabel", "javier", "jorge", "jose", "juan", "laura", "lorena", "lucia",
    "luis", "manuel", "maria", "mario", "miguel", "monica", "natalia",
    "nuria", "oscar", "pablo", "patricia", "pedro", "pilar", "raquel",
    "ramon", "rocio", "ruben", "santiago", "sergio", "silvia", "sonia",
    "teresa", "victor", "virginia", "yolanda",
]
SURNAMES = [
    "alonso", "alvarez", "blanco", "cano", "castillo", "castro", "cortes",
    "delgado", "diaz", "dominguez", "fernandez", "garcia", "garrido",
    "gomez", "gonzalez", "gutierrez", "hernandez", "herrera", "iglesias",
    "jimenez", "lopez", "lozano", "marin", "martin", "martinez", "medina",
    "molina", "moreno", "munoz", "navarro", "nunez", "ortega", "ortiz",
    "perez", "prieto", "ramirez", "ramos", "rodriguez", "romero", "rubio",
    "ruiz", "sanchez", "santos", "serrano", "suarez", "torres", "vazquez",
    "vega",
]
# (domain, weight)
SAMPLE_DOMAINS = [
    ("hotmail.com", 10), ("hotmail.es", 6), ("msn.com", 3), ("yahoo.es", 3),
    ("gmail.com", 2), ("terra.es", 1), ("telefonica.net", 1), ("ya.com", 1),
]

ACCOUNT_GMAIL = "carl@gmail.com"
ACCOUNT_EMPTY = "eva@hotmail.com"
ACCOUNT_SMALL = "ana@hotmail.com"
ACCOUNT_LARGE = "bob@hotmail.es"
CAPITALS_ADDRESS = "MARTA.GIL@HOTMAIL.COM"

SMALL_CONTACTS = [            # (address, number of pictures): 4 contacts, 7
    ("luis.martin@hotmail.com", 3),
    ("sara.ortiz@hotmail.es", 2),
    ("pablo.romero@msn.com", 1),
    ("irene.vidal@yahoo.es", 1),
]
GMAIL_CONTACTS = [             # 3 contacts, 5 pictures
    ("dave.smith@gmail.com", 2),
    ("lucia.prieto@hotmail.com", 2),
    ("tom.jones@yahoo.com", 1),
]
LARGE_CONTACTS = 60
LARGE_PICTURES = 300

# The two accounts of the newer layouts: a domain other than hotmail and a
# dot in the user part, so only the profiles file gives the address back.
ACCOUNT_PERCONTACT = "lucia.perez@live.com"
ACCOUNT_MIXED = "jorge.ruiz@msn.com"

PERCONTACT_CONTACTS = [       # (address, pictures): 6 contacts, 16 pictures
    ("ana@hotmail.com", 3),   # these two share the user part "ana"
    ("ana@hotmail.es", 2),
    ("diego.navarro@live.com", 4),
    ("elena.castro@yahoo.es", 2),
    ("sergio.vega@gmail.com", 3),
    ("nuria.molina@live.com", 2),
]
# one of this contact's .dat files leaves the address line empty, as aMSN
# 0.98 may: the folder it is in names the contact
BLANK_DAT_CONTACT = "sergio.vega@gmail.com"

MIXED_CONTACTS = [            # (address, pictures in the cache itself,
    ("pilar.moreno@hotmail.com", 2, 0),   # pictures in its contact folder):
    ("raquel.ortega@hotmail.es", 2, 2),   # 4 contacts, 10 pictures
    ("oscar.delgado@msn.com", 0, 3),
    ("luis.martin@hotmail.com", 0, 1),
]


def spanish_addresses(rng, count, exclude=()):
    """count distinct Spanish-looking addresses (lower case)."""
    domains = [d for d, _ in SAMPLE_DOMAINS]
    weights = [w for _, w in SAMPLE_DOMAINS]
    seen = {a.lower() for a in exclude}
    used_pairs = set()
    for a in exclude:
        local = a.lower().split("@")[0]
        used_pairs.add(tuple(local.split(".")[:2]))
    out = []
    while len(out) < count:
        first = rng.choice(FIRST_NAMES)
        last = rng.choice(SURNAMES)
        if (first, last) in used_pairs:
            continue
        style = rng.random()
        if style < 0.70:
            local = "%s.%s" % (first, last)
        elif style < 0.82:
            local = "%s_%s" % (first, last)
        elif style < 0.94:
            local = "%s%s%02d" % (first, last, rng.randrange(70, 100))
        else:
            local = "%s.%s.%s" % (first, last, rng.choice(SURNAMES))
        address = "%s@%s" % (local, rng.choices(domains, weights)[0])
        if address in seen:
            continue
        seen.add(address)
        used_pairs.add((first, last))
        out.append(address)
    return out


def spread_counts(rng, contacts, pictures):
    """Number of pictures per contact: at least one each, a few have many."""
    counts = [1] * contacts
    weights = [1.0 / (i + 1) ** 0.9 for i in range(contacts)]
    order = list(range(contacts))
    rng.shuffle(order)
    for _ in range(pictures - contacts):
        counts[order[rng.choices(range(contacts), weights)[0]]] += 1
    return counts


def contact_times(rng, n):
    """n ascending arrival times within 2006-2011 for one contact."""
    span = TIME_LAST - TIME_FIRST
    gap_max = max(7200, min(86400 * 200, span // (2 * n)))
    first = TIME_FIRST + rng.randrange(span - gap_max * n)
    times = [first]
    for _ in range(n - 1):
        times.append(times[-1] + rng.randrange(3600, gap_max))
    return times


def avatar_entries(rng, contacts_counts):
    """(address, png, time, name) entries for (address, count) pairs."""
    entries = []
    for address, count in contacts_counts:
        for variant, when in enumerate(contact_times(rng, count)):
            png = make_avatar(address, variant)
            name = picture_name("amsn-sample", address, when, png)
            entries.append((address, png, when, name))
    rng.shuffle(entries)
    return entries


def large_contacts(rng):
    """(address, count) pairs for the large account: 60 contacts, 300 pics."""
    addresses = spanish_addresses(rng, LARGE_CONTACTS - 1,
                                  exclude=[CAPITALS_ADDRESS])
    addresses.insert(rng.randrange(len(addresses) + 1), CAPITALS_ADDRESS)
    counts = spread_counts(rng, LARGE_CONTACTS, LARGE_PICTURES)
    pairs = list(zip(addresses, counts))
    # make sure the capitals address has several pictures
    i = addresses.index(CAPITALS_ADDRESS)
    if pairs[i][1] < 4:
        j = max(range(len(pairs)), key=lambda k: pairs[k][1])
        moved = 4 - pairs[i][1]
        pairs[i] = (pairs[i][0], 4)
        pairs[j] = (pairs[j][0], pairs[j][1] - moved)
    return pairs


def layout_entries(rng, plan):
    """write_cache entries for (address, flat count, folder count) triples:
    a contact's older pictures in the cache itself, as an older aMSN left
    them, the newer ones in the folder named after the contact."""
    entries = []
    for address, flat, folder in plan:
        for variant, when in enumerate(contact_times(rng, flat + folder)):
            png = make_avatar(address, variant)
            name = picture_name("amsn-sample", address, when, png)
            entries.append((address, png, when, name,
                            None if variant < flat else address))
    rng.shuffle(entries)
    return entries


def newer_layouts(rng):
    """{account: write_cache entries} for the per-contact and the mixed
    account; every picture arrived at a time of its own."""
    percontact = layout_entries(
        rng, [(a, 0, n) for a, n in PERCONTACT_CONTACTS])
    k = next(k for k, e in enumerate(percontact)
             if e[0] == BLANK_DAT_CONTACT)
    percontact[k] = ("",) + percontact[k][1:]
    plans = {ACCOUNT_PERCONTACT: percontact,
             ACCOUNT_MIXED: layout_entries(rng, MIXED_CONTACTS)}
    times = [e[2] for entries in plans.values() for e in entries]
    assert len(set(times)) == len(times), "two pictures arrived together"
    return plans


# The owner's own pictures of ACCOUNT_PERCONTACT: display pictures with the
# .dat aMSN writes beside them (its import time; one downloaded from the
# server names it after the whole file), emoticons made (one animated) and
# received. (folder under the account, name, bytes, import time or None)
def own_pictures():
    smiley = make_avatar("sonrisa@emoticono", 1, size=19)
    return [
        ("displaypic", "lucia.png", make_avatar(ACCOUNT_PERCONTACT, 0), 1230768000),
        ("displaypic", "roaming-8f2c.png", make_avatar(ACCOUNT_PERCONTACT, 3), 1262304000),
        ("smileys", "sonrisa.png", smiley, None),
        ("smileys", "baile.png", gif(19, 19, frames=2), None),
        ("smileys/cache", "0f3a9c.png", make_avatar("guino@emoticono", 2, size=19), None),
    ]


def write_own_pictures(account_dir):
    for folder, name, data, imported in own_pictures():
        os.makedirs(os.path.join(account_dir, folder), exist_ok=True)
        write_file(os.path.join(account_dir, folder, name), data)
        if imported is not None:
            dat = name + ".dat" if name.startswith("roaming-") else name[:-4] + ".dat"
            write_file(os.path.join(account_dir, folder, dat), b"%d\n%s\n" % (imported, name.encode()))


# The names aMSN 0.98 kept in the per-contact account's address book: nicks
# with Messenger's formatting codes, a customnick built on $nick, one with an
# escaped character; elena.castro@yahoo.es has no entry.
# (address, nick, customnick or None)
PERCONTACT_NAMES = [
    ("ana@hotmail.com", "[c=4]Ana[/c] [b]Garc\u00eda[/b]", "$nick (uni)"),
    ("ana@hotmail.es", "Ana & Pablo \u2665", None),
    ("diego.navarro@live.com", "[i]Diego[/i] est\u00e1 [c=12]ocupado[/c=12]", None),
    ("sergio.vega@gmail.com", "sergiov", "Sergio del gimnasio"),
    ("nuria.molina@live.com", "[B]Nuria[/B] <3", None),
]


def xml_text(value):
    """value escaped for XML; bytes are written as they are (aMSN wrote
    bytes that are not UTF-8, and control characters, unescaped)."""
    if isinstance(value, bytes):
        return value
    return (value.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;").encode("utf-8"))


def write_abook(account_dir, contacts, time_stamp=1262304000):
    """account_dir/abook.xml as aMSN 0.98 writes it (standalone before
    encoding, a field an element of its own, fields it never reads among
    them) for (address, nick, customnick or None) rows."""
    out = [b'<?xml version="1.0" standalone="yes" encoding="UTF-8"?>\n',
           b'<AMSN_AddressBook time="%d">\n' % time_stamp]
    for address, nick, customnick in contacts:
        out.append(b'<contact name="' + xml_text(address) + b'">\n')
        out.append(b"\t<nick>" + xml_text(nick) + b"</nick>\n")
        if customnick is not None:
            out.append(b"\t<customnick>" + xml_text(customnick) + b"</customnick>\n")
        out.append(b"\t<group>0</group>\n\t<phh>+34 600 000 000</phh>\n</contact>\n")
    out.append(b"</AMSN_AddressBook>\n")
    write_file(os.path.join(account_dir, "abook.xml"), b"".join(out))


def write_sample_home(dest, force=False, out=sys.stdout):
    """Write the sample home folder DEST/.amsn; returns a summary list of
    (account address, folder name, contacts, pictures)."""
    amsn_dir = prepare_amsn_dir(dest, force)
    rng = random.Random(SAMPLE_SEED)
    write_profiles(amsn_dir, [ACCOUNT_SMALL, ACCOUNT_LARGE, ACCOUNT_EMPTY,
                              ACCOUNT_GMAIL, ACCOUNT_PERCONTACT,
                              ACCOUNT_MIXED])
    plan = [
        (ACCOUNT_GMAIL, GMAIL_CONTACTS),
        (ACCOUNT_EMPTY, []),
        (ACCOUNT_SMALL, SMALL_CONTACTS),
        (ACCOUNT_LARGE, large_contacts(rng)),
    ]
    summary = []
    for account, pairs in plan:
        cache = cache_dir_of(amsn_dir, account)
        os.makedirs(cache, exist_ok=True)
        written = write_cache(cache, avatar_entries(rng, pairs), stamp=True)
        summary.append((account, account_folder_name(account),
                        len({a for a, _ in pairs}), len(written)))
    # A generator of their own, so the flat accounts above stay as they
    # were before these two existed.
    newer = newer_layouts(random.Random("%d:newer layouts" % SAMPLE_SEED))
    for account, entries in newer.items():
        written = write_cache(cache_dir_of(amsn_dir, account), entries,
                              stamp=True)
        summary.append((account, account_folder_name(account),
                        len({e[4] or e[0] for e in entries}), len(written)))
    write_own_pictures(os.path.join(amsn_dir, account_folder_name(ACCOUNT_PERCONTACT)))
    write_abook(os.path.join(amsn_dir, account_folder_name(ACCOUNT_PERCONTACT)), PERCONTACT_NAMES)
    if out is not None:
        print("wrote %s" % amsn_dir, file=out)
        print("  profiles, plugins/, skins/", file=out)
        for account, folder, ncontacts, npics in summary:
            note = ""
            if account == ACCOUNT_GMAIL:
                note = "  (not hotmail, offered for its cache)"
            elif npics == 0:
                note = "  (empty cache: refused)"
            elif account == ACCOUNT_LARGE:
                note = "  (one address in capitals: %s)" % CAPITALS_ADDRESS
            elif account == ACCOUNT_PERCONTACT:
                note = ("  (a folder per contact; %s and %s share a user "
                        "part; %d pictures and emoticons of its own; "
                        "names in abook.xml)"
                        % (PERCONTACT_CONTACTS[0][0], PERCONTACT_CONTACTS[1][0],
                           len(own_pictures())))
            elif account == ACCOUNT_MIXED:
                note = "  (mixed: flat pairs and contact folders)"
            print("  %-20s %-20s %3d contacts %4d pictures%s"
                  % (folder, account, ncontacts, npics, note), file=out)
    return summary


# ---------------------------------------------------------------------------
# Benchmark home
# ---------------------------------------------------------------------------

BENCH_ACCOUNT = "bench@hotmail.com"
BENCH_DOMAINS = ["hotmail.com", "hotmail.es", "msn.com", "yahoo.es",
                 "gmail.com", "live.com"]


def bench_addresses(count):
    """count distinct addresses, cheap to compute."""
    nf, ns, nd = len(FIRST_NAMES), len(SURNAMES), len(BENCH_DOMAINS)
    out = []
    for i in range(count):
        first = FIRST_NAMES[i % nf]
        last = SURNAMES[(i // nf) % ns]
        round_ = i // (nf * ns)
        dom = BENCH_DOMAINS[(i * 7 + round_) % nd]
        if round_:
            out.append("%s.%s%d@%s" % (first, last, round_, dom))
        else:
            out.append("%s.%s@%s" % (first, last, dom))
    return out


BENCH_LAYOUTS = ("flat", "percontact")


def write_bench_home(dest, pictures, contacts, min_size=2048, max_size=61440,
                     seed=1, no_pictures=False, force=False, out=sys.stdout,
                     layout="flat"):
    """Write DEST/.amsn with one account holding `pictures` fake pictures of
    `contacts` contacts, in the cache itself (layout "flat") or in a folder
    per contact ("percontact"); the files are the same either way.
    Returns (contacts used, pictures, bytes of .png)."""
    if pictures < 0 or contacts < 1:
        raise ValueError("need --pictures >= 0 and --contacts >= 1")
    if layout not in BENCH_LAYOUTS:
        raise ValueError("--layout is one of %s" % ", ".join(BENCH_LAYOUTS))
    head_len = len(FAKE_PNG_HEAD) + 8
    if min_size < head_len or max_size < min_size:
        raise ValueError("need %d <= --min-size <= --max-size" % head_len)
    amsn_dir = prepare_amsn_dir(dest, force)
    write_profiles(amsn_dir, [BENCH_ACCOUNT])
    cache = cache_dir_of(amsn_dir, BENCH_ACCOUNT)
    os.makedirs(cache)

    rng = random.Random(seed)
    used = min(contacts, pictures)
    addresses = [a.encode("ascii") for a in bench_addresses(used)]
    # where each contact's pairs go
    folders = [cache] * used
    if layout == "percontact":
        folders = [os.path.join(cache, a) for a in bench_addresses(used)]
        for f in folders:
            os.mkdir(f)
    owner = list(range(used)) + [rng.randrange(used) for _ in
                                 range(pictures - used)] if used else []
    rng.shuffle(owner)

    # One pool of pseudo-random bytes; each picture is the signature and
    # IHDR chunk, an 8-byte counter (so no two files are equal) and a slice
    # of the pool.  The contents have their own generator, so that the .dat
    # files are the same with and without --no-pictures.
    body_max = max_size - head_len
    content_rng = random.Random("content:%d" % seed)
    pool = b"" if no_pictures else content_rng.randbytes(body_max + (1 << 20))
    pick = content_rng.randrange
    span = TIME_LAST - TIME_FIRST + 1
    seed_tag = str(seed).encode()
    total = 0
    randrange = rng.randrange
    join = os.path.join
    put = write_file
    for i in range(pictures):
        address = addresses[owner[i]]
        when = TIME_FIRST + randrange(span)
        size = randrange(min_size, max_size + 1)
        name = hashlib.sha224(b"bench:%s:%d" % (seed_tag, i)).hexdigest()
        base = join(folders[owner[i]], name)
        put(base + ".dat", b"%d\n%s\n" % (when, address))
        if not no_pictures:
            body = size - head_len
            off = pick(len(pool) - body + 1)
            put(base + ".png", FAKE_PNG_HEAD + struct.pack(">Q", i)
                + pool[off:off + body])
            total += size
    if out is not None:
        print("wrote %s" % amsn_dir, file=out)
        print("  %-20s %-18s %d contacts %d pictures%s%s"
              % (account_folder_name(BENCH_ACCOUNT), BENCH_ACCOUNT, used,
                 pictures, " (.dat only)" if no_pictures else
                 ", %.1f MB of .png" % (total / 1e6),
                 ", a folder per contact" if layout == "percontact" else ""),
              file=out)
    return used, pictures, total


# ---------------------------------------------------------------------------
# Command line
# ---------------------------------------------------------------------------

def _ensure_pil():
    """Make PIL importable: if this interpreter lacks it, run the script
    again with the system Python (Debian's python3-pil lives there)."""
    try:
        import PIL  # noqa: F401
        return
    except ImportError:
        pass
    system = "/usr/bin/python3"
    if (os.path.exists(system) and os.environ.get("MAKE_SAMPLE_HOME_REEXEC")
            != "1" and os.path.realpath(sys.executable)
            != os.path.realpath(system)):
        os.environ["MAKE_SAMPLE_HOME_REEXEC"] = "1"
        os.execv(system, [system, os.path.abspath(__file__)] + sys.argv[1:])
    sys.exit("make_sample_home: the sample mode needs PIL "
             "(Debian package python3-pil)")


def main(argv=None):
    parser = argparse.ArgumentParser(
        prog="make_sample_home.py",
        description="Write synthetic aMSN home folders (DEST/.amsn/...).",
        epilog="examples:\n"
               "  make_sample_home.py sample /tmp/home\n"
               "  make_sample_home.py bench /tmp/bench --pictures 100000 "
               "--contacts 20000\n"
               "Then point the program at DEST as the home folder.",
        formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="mode", metavar="MODE")
    sub.required = True

    p = sub.add_parser(
        "sample", help="small realistic home folder with real PNG avatars",
        description="Write DEST/.amsn with a profiles file, plugins/ and "
        "skins/ folders and six accounts. Flat caches: %s (not hotmail, "
        "%d contacts, %d pictures), %s (empty cache), %s (%d contacts, %d "
        "pictures) and %s (%d contacts, %d pictures, one address in "
        "capitals). %s has a folder per contact (%d contacts, %d pictures, "
        "two sharing a user part), %s a mixed cache (%d contacts, %d "
        "pictures). Pictures are %dx%d PNG avatars, modified when they "
        "arrived. Deterministic. Needs PIL."
        % (ACCOUNT_GMAIL, len(GMAIL_CONTACTS),
           sum(n for _, n in GMAIL_CONTACTS), ACCOUNT_EMPTY, ACCOUNT_SMALL,
           len(SMALL_CONTACTS), sum(n for _, n in SMALL_CONTACTS),
           ACCOUNT_LARGE, LARGE_CONTACTS, LARGE_PICTURES,
           ACCOUNT_PERCONTACT, len(PERCONTACT_CONTACTS),
           sum(n for _, n in PERCONTACT_CONTACTS), ACCOUNT_MIXED,
           len(MIXED_CONTACTS), sum(f + c for _, f, c in MIXED_CONTACTS),
           AVATAR_SIZE, AVATAR_SIZE))
    p.add_argument("dest", metavar="DEST", help="home folder to write into")
    p.add_argument("--force", action="store_true",
                   help="remove DEST/.amsn first if it exists")

    b = sub.add_parser(
        "bench", help="large synthetic cache for benchmarks (no PIL)",
        description="Write DEST/.amsn with one account, %s, whose cache "
        "holds N pictures of M contacts (each contact at least one picture "
        "when N >= M; only N contacts when N < M). The .png files are a PNG "
        "signature and header followed by pseudo-random bytes, sizes "
        "uniform between --min-size and --max-size. Times spread over "
        "2006-2011. Deterministic for a given --seed." % BENCH_ACCOUNT)
    b.add_argument("--layout", choices=BENCH_LAYOUTS, default="flat",
                   help="flat: every pair in the cache itself, as aMSN "
                   "before 0.98 (default); percontact: each contact's pairs "
                   "in cache/<address>/, as aMSN 0.98 and later")
    b.add_argument("dest", metavar="DEST", help="home folder to write into")
    b.add_argument("--pictures", "-n", type=int, required=True, metavar="N",
                   help="number of pictures (.dat/.png pairs)")
    b.add_argument("--contacts", "-m", type=int, required=True, metavar="M",
                   help="number of distinct contacts")
    b.add_argument("--min-size", type=int, default=2048, metavar="BYTES",
                   help="smallest .png size (default 2048)")
    b.add_argument("--max-size", type=int, default=61440, metavar="BYTES",
                   help="largest .png size (default 61440)")
    b.add_argument("--seed", type=int, default=1, metavar="S",
                   help="random seed (default 1)")
    b.add_argument("--no-pictures", action="store_true",
                   help="write only the .dat files")
    b.add_argument("--force", action="store_true",
                   help="remove DEST/.amsn first if it exists")

    args = parser.parse_args(argv)
    try:
        if args.mode == "sample":
            if argv is None:
                _ensure_pil()
            start = _time.monotonic()
            write_sample_home(args.dest, force=args.force)
        else:
            start = _time.monotonic()
            write_bench_home(args.dest, args.pictures, args.contacts,
                             min_size=args.min_size, max_size=args.max_size,
                             seed=args.seed, no_pictures=args.no_pictures,
                             force=args.force, layout=args.layout)
    except (FileExistsError, ValueError) as e:
        print("make_sample_home: %s" % e, file=sys.stderr)
        return 1
    print("  done in %.1f s" % (_time.monotonic() - start))
    return 0


if __name__ == "__main__":
    sys.exit(main())
