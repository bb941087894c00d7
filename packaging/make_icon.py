#!/usr/bin/env python3
"""Make packaging/retratero.png, the desktop icon: the program's own penguin
(assets/tux.png, 98 x 114) centred on a transparent 128 x 128 square, unscaled
so that it stays sharp.  Run with Debian's /usr/bin/python3 (python3-pil)."""

import os

from PIL import Image

SIZE = 128
here = os.path.dirname(os.path.abspath(__file__))
tux = Image.open(os.path.join(here, "..", "assets", "tux.png")).convert("RGBA")
icon = Image.new("RGBA", (SIZE, SIZE), (0, 0, 0, 0))
icon.paste(tux, ((SIZE - tux.width) // 2, (SIZE - tux.height) // 2))
icon.save(os.path.join(here, "retratero.png"), optimize=True)
