#!/usr/bin/env python3
"""Generate the pictures that RETRATERO compiles in.

Everything is drawn procedurally with PIL primitives:

  tux.png    98 x 114 RGBA, a seated penguin on a transparent background
  fondo.jpg  600 x 480 baseline JPEG, a dark ring galaxy in space

Usage: make_assets.py [output_folder]
The default output folder is ../assets relative to this script.
The output is deterministic (fixed random seed).
"""

import math
import os
import random
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter

# ---------------------------------------------------------------------------
# Penguin
# ---------------------------------------------------------------------------

TUX_W, TUX_H = 98, 114
SS = 8  # supersampling factor

BLACK = (16, 16, 20, 255)
DARK = (44, 44, 52, 255)
WHITE = (250, 250, 246, 255)
SHADE = (214, 214, 208, 255)
ORANGE = (247, 176, 24, 255)
ORANGE_DARK = (206, 120, 10, 255)


def _s(v):
    """Scale a coordinate (in final pixels) to the supersampled canvas."""
    return int(round(v * SS))


def _box(x0, y0, x1, y1):
    return [_s(x0), _s(y0), _s(x1), _s(y1)]


def _poly(points):
    return [(_s(x), _s(y)) for x, y in points]


def make_tux():
    img = Image.new("RGBA", (TUX_W * SS, TUX_H * SS), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)

    # Body: a big rounded pear shape made of a head and a wider bottom.
    d.ellipse(_box(10, 36, 88, 108), fill=BLACK)        # lower body
    d.ellipse(_box(24, 3, 74, 56), fill=BLACK)          # head
    d.polygon(_poly([(25, 32), (73, 32), (84, 60), (14, 60)]), fill=BLACK)

    # Flippers, slightly darker edge so they read against the body.
    d.ellipse(_box(3, 50, 22, 96), fill=DARK)
    d.ellipse(_box(5, 51, 22, 95), fill=BLACK)
    d.ellipse(_box(76, 50, 95, 96), fill=DARK)
    d.ellipse(_box(76, 51, 93, 95), fill=BLACK)

    # Belly: white with a faint shaded rim.
    d.ellipse(_box(21, 44, 77, 106), fill=SHADE)
    d.ellipse(_box(23, 45, 75, 104), fill=WHITE)
    # White face patch joining the belly.
    d.ellipse(_box(31, 22, 67, 54), fill=WHITE)

    # Eyes: white balls with black pupils and a tiny highlight.
    for cx in (41.5, 56.5):
        d.ellipse(_box(cx - 6, 14, cx + 6, 31), fill=WHITE)
        d.ellipse(_box(cx - 6, 14, cx + 6, 31), outline=DARK, width=SS)
        d.ellipse(_box(cx - 2.5, 19, cx + 3.5, 28), fill=BLACK)
        d.ellipse(_box(cx + 0.3, 20.5, cx + 2.3, 23), fill=WHITE)

    # Beak: upper and lower halves.
    d.ellipse(_box(36, 29, 62, 42), fill=ORANGE_DARK)
    d.ellipse(_box(37, 28.5, 61, 38), fill=ORANGE)
    d.polygon(_poly([(40, 38), (58, 38), (49, 44.5)]), fill=ORANGE_DARK)
    d.ellipse(_box(42, 30, 48, 33), fill=(255, 214, 110, 255))

    # Feet: flat orange blobs in front of the body.
    for x0, x1 in ((10, 46), (52, 88)):
        d.ellipse(_box(x0, 98, x1, 113), fill=ORANGE_DARK)
        d.ellipse(_box(x0 + 1, 98, x1 - 1, 111.5), fill=ORANGE)
        # toes
        step = (x1 - x0) / 4.0
        for k in (1, 2, 3):
            tx = x0 + k * step
            d.line([(_s(tx), _s(103)), (_s(tx), _s(111))],
                   fill=ORANGE_DARK, width=SS)

    small = img.resize((TUX_W, TUX_H), Image.LANCZOS)
    # Clean up: fully transparent pixels carry no colour.
    px = small.load()
    for y in range(TUX_H):
        for x in range(TUX_W):
            r, g, b, a = px[x, y]
            if a < 4:
                px[x, y] = (0, 0, 0, 0)
    return small


# ---------------------------------------------------------------------------
# Ring galaxy
# ---------------------------------------------------------------------------

BG_W, BG_H = 600, 480

# Where the program writes over the background (x0, y0, x1, y1): the contact
# list down the left side, the account name and progress bar at the top, the
# version and credits at the bottom, the completion message and its note.
# Pure blue text only reads on something near black, so the galaxy sits in
# the free lower right and these areas get only faint, sparse stars.
TEXT_AREAS = [
    (0, 0, 262, BG_H),
    (0, 0, BG_W, 74),
    (0, 444, BG_W, 468),
    (160, 234, 446, 268),
]

# Galaxy placement: centre, ring semi-axes and tilt.
GAL_X, GAL_Y = 440.0, 336.0
GAL_A, GAL_B = 128.0, 55.0
GAL_TILT = -17


def _in_text(x, y, margin=0.0):
    for x0, y0, x1, y1 in TEXT_AREAS:
        if x0 - margin <= x <= x1 + margin and y0 - margin <= y <= y1 + margin:
            return True
    return False


def _add(base, layer):
    return ImageChops.add(base, layer)


def _glow_layer(draw_fn, radius):
    layer = Image.new("RGB", (BG_W, BG_H), (0, 0, 0))
    draw_fn(ImageDraw.Draw(layer))
    if radius:
        layer = layer.filter(ImageFilter.GaussianBlur(radius))
    return layer


def _scale(img, f):
    return img.point(lambda v: min(255, int(v * f)))


def _text_shield(keep):
    """RGB multiplier: full outside the text areas, `keep` (0..1) inside,
    with a soft edge so no box shows."""
    m = Image.new("L", (BG_W, BG_H), 255)
    d = ImageDraw.Draw(m)
    for x0, y0, x1, y1 in TEXT_AREAS:
        d.rectangle([x0 - 4, y0 - 4, x1 + 4, y1 + 4], fill=int(255 * keep))
    m = m.filter(ImageFilter.GaussianBlur(10))
    return Image.merge("RGB", (m, m, m))


def make_fondo():
    rng = random.Random(20240611)

    # Background: near black with a faint deep-blue glow behind the galaxy.
    bg = Image.new("RGB", (BG_W, BG_H))
    px = bg.load()
    for y in range(BG_H):
        for x in range(BG_W):
            dx = (x - GAL_X) / 600.0
            dy = (y - GAL_Y) / 480.0
            t = max(0.0, 1.0 - math.sqrt(dx * dx + dy * dy) * 2.2)
            px[x, y] = (int(2 + 5 * t), int(3 + 7 * t), int(8 + 18 * t))

    # Faint nebulous clouds far away.
    def clouds(d):
        for _ in range(40):
            x = rng.uniform(0, BG_W)
            y = rng.uniform(0, BG_H)
            r = rng.uniform(20, 70)
            c = rng.choice([(10, 14, 40), (22, 8, 30), (6, 18, 32)])
            d.ellipse([x - r, y - r * 0.7, x + r, y + r * 0.7], fill=c)
    bg = _add(bg, _scale(_glow_layer(clouds, 30), 0.55))

    # Stars: many faint ones, a few bright ones with glow.  Under the texts
    # only one in two survives, faint and never a big one.
    def stars(d):
        for _ in range(1100):
            x = rng.uniform(0, BG_W)
            y = rng.uniform(0, BG_H)
            b = rng.random() ** 5
            v = int(22 + 220 * b)
            tint = rng.choice([(1.0, 1.0, 1.0), (0.8, 0.9, 1.0),
                               (1.0, 0.92, 0.78), (0.85, 0.85, 1.0)])
            keep = rng.random()
            if _in_text(x, y, 3):
                if keep > 0.5:
                    continue
                v = min(v, 64)
                b = 0.0
            c = tuple(int(v * t) for t in tint)
            if b > 0.6:
                d.ellipse([x - 1, y - 1, x + 1, y + 1], fill=c)
            else:
                d.point((x, y), fill=c)
    star_layer = _glow_layer(stars, 0)
    star_layer = _add(star_layer.filter(ImageFilter.GaussianBlur(0.6)),
                      _scale(star_layer, 0.6))
    bg = _add(bg, star_layer)

    # Bright stars with spikes, kept clear of the texts.
    bright = []
    while len(bright) < 9:
        x, y = rng.uniform(0, BG_W), rng.uniform(0, BG_H)
        s = rng.uniform(1.2, 2.4)
        c = rng.choice([(255, 255, 255), (200, 220, 255), (255, 230, 190)])
        if not _in_text(x, y, s * 5 + 6):
            bright.append((x, y, s, c))

    def bright_glow(d):
        for x, y, s, c in bright:
            r = s * 3
            d.ellipse([x - r, y - r, x + r, y + r],
                      fill=tuple(v // 3 for v in c))

    def bright_core(d):
        for x, y, s, c in bright:
            d.ellipse([x - s, y - s, x + s, y + s], fill=c)
            # little diffraction spikes
            L = s * 5
            spike = tuple(v // 2 for v in c)
            d.line([(x - L, y), (x + L, y)], fill=spike)
            d.line([(x, y - L), (x, y + L)], fill=spike)

    bg = _add(bg, _glow_layer(bright_glow, 4))
    bg = _add(bg, _glow_layer(bright_core, 0.7))

    # The galaxy: tilted elliptical ring around a yellow core, drawn on its
    # own layer so its glow can be held back where texts are.
    cx, cy = GAL_X, GAL_Y
    ra, rb = GAL_A, GAL_B
    k = ra / 170.0                # size relative to the original drawing
    tilt = math.radians(GAL_TILT)
    ct, st = math.cos(tilt), math.sin(tilt)

    waves = [(rng.uniform(0, 2 * math.pi), n, rng.uniform(0.3, 1.0) / n)
             for n in (2, 3, 5, 7, 11)]

    def wobble(theta):
        return sum(w * math.sin(n * theta + ph) for ph, n, w in waves)

    def ring_point(theta, rscale=1.0, jitter=0.0):
        rr = rscale * (1.0 + 0.035 * wobble(theta))
        a = ra * rr + rng.gauss(0, jitter)
        b = rb * rr + rng.gauss(0, jitter * 0.5)
        ex = a * math.cos(theta)
        ey = b * math.sin(theta)
        return cx + ex * ct - ey * st, cy + ex * st + ey * ct

    gal = Image.new("RGB", (BG_W, BG_H), (0, 0, 0))

    # Faint disc connecting core and ring.
    def disc(d):
        for i in range(14, 0, -1):
            f = i / 14.0
            v = int(20 * (1 - f) + 4)
            pts = [ring_point(2 * math.pi * j / 90, f * 0.95)
                   for j in range(90)]
            d.polygon(pts, fill=(v // 2, v // 2 + 2, v + 4))
    gal = _add(gal, _glow_layer(disc, 10 * k))

    # Broad ring glow.
    def ring_wide(d):
        pts = [ring_point(2 * math.pi * j / 240) for j in range(241)]
        d.line(pts, fill=(22, 34, 70), width=int(26 * k))
    gal = _add(gal, _glow_layer(ring_wide, 14 * k))

    # Ring body: many small clumps, brighter on the near (lower) side.
    def ring_clumps(d):
        for _ in range(3400):
            th = rng.uniform(0, 2 * math.pi)
            # width and brightness vary along the ring
            width = (7.0 + 4.0 * wobble(th * 1.0 + 1.3)) * k
            x, y = ring_point(th, 1.0, max(2.0, width))
            near = 0.6 + 0.4 * math.sin(th + 0.4)
            dens = 0.55 + 0.45 * math.sin(3 * th + 2.0) * math.sin(5 * th)
            v = rng.uniform(0.2, 0.8) * near * (0.5 + dens)
            c = (int(110 * v), int(150 * v), int(230 * v))
            r = rng.uniform(0.7, 1.8)
            d.ellipse([x - r, y - r, x + r, y + r], fill=c)
    clumps = _glow_layer(ring_clumps, 1.8)
    gal = _add(gal, _scale(clumps, 0.55))

    # Thin crest of the ring.
    def ring_crest(d):
        pts = [ring_point(2 * math.pi * j / 360) for j in range(361)]
        d.line(pts, fill=(110, 140, 200), width=2)
    gal = _add(gal, _scale(_glow_layer(ring_crest, 2.5), 0.3))

    # Faint spokes between core and ring.
    def spokes(d):
        for n in range(11):
            th = 2 * math.pi * n / 11 + rng.uniform(-0.15, 0.15)
            pts = [ring_point(th + 0.5 * f, 0.3 + 0.65 * f)
                   for f in [i / 20.0 for i in range(21)]]
            d.line(pts, fill=(14, 17, 32), width=3)
    gal = _add(gal, _glow_layer(spokes, 4))

    # Star-forming knots: pink and orange.
    knots = []
    for _ in range(24):
        th = rng.uniform(0, 2 * math.pi)
        x, y = ring_point(th, 1.0, 4.0)
        c = rng.choice([(255, 70, 130), (255, 120, 50), (255, 60, 100),
                        (255, 150, 60), (230, 80, 200)])
        knots.append((x, y, rng.uniform(1.0, 2.4), c))

    def knot_glow(d):
        for x, y, s, c in knots:
            r = s * 2.6
            d.ellipse([x - r, y - r, x + r, y + r],
                      fill=tuple(int(v * 0.4) for v in c))

    def knot_core(d):
        for x, y, s, c in knots:
            r = s * 0.7
            d.ellipse([x - r, y - r, x + r, y + r],
                      fill=tuple(int(v * 0.5) for v in c))
    gal = _add(gal, _glow_layer(knot_glow, 3))
    gal = _add(gal, _glow_layer(knot_core, 1.0))

    # Core: dim yellowish glow with a brighter centre.
    def core(d):
        for i in range(30, 0, -1):
            f = i / 30.0
            r = 46 * k * f
            v = (1 - f) ** 1.6
            c = (int(26 + 140 * v), int(18 + 120 * v), int(5 + 65 * v))
            pts = []
            for j in range(64):
                t = 2 * math.pi * j / 64
                ex, ey = r * math.cos(t), r * 0.62 * math.sin(t)
                pts.append((cx + ex * ct - ey * st, cy + ex * st + ey * ct))
            d.polygon(pts, fill=c)
    gal = _add(gal, _glow_layer(core, 5))

    def core_halo(d):
        r = 80 * k
        pts = []
        for j in range(64):
            t = 2 * math.pi * j / 64
            ex, ey = r * math.cos(t), r * 0.6 * math.sin(t)
            pts.append((cx + ex * ct - ey * st, cy + ex * st + ey * ct))
        d.polygon(pts, fill=(22, 17, 6))
    gal = _add(gal, _glow_layer(core_halo, 18))

    gal = ImageChops.multiply(gal, _text_shield(0.3))
    return _add(bg, gal)


# ---------------------------------------------------------------------------

def main(argv):
    if len(argv) > 1:
        out = argv[1]
    else:
        here = os.path.dirname(os.path.abspath(__file__))
        out = os.path.join(here, "..", "assets")
    out = os.path.normpath(out)
    os.makedirs(out, exist_ok=True)

    tux = make_tux()
    tux_path = os.path.join(out, "tux.png")
    tux.save(tux_path, "PNG", optimize=True)

    fondo = make_fondo()
    fondo_path = os.path.join(out, "fondo.jpg")
    fondo.save(fondo_path, "JPEG", quality=85, progressive=False,
               optimize=False, subsampling=0)

    for p in (tux_path, fondo_path):
        print("%s (%d bytes)" % (p, os.path.getsize(p)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
