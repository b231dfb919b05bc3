#!/usr/bin/env python3
"""Draws the buttons of the storage browser's copy and generation-download
dialogs into resources/images/ (the dialogs draw their titles over them).
Uses the drawing helpers of make_images.py; run it again after changing a
shape and commit the PNGs."""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_images import OUT, button, save  # noqa: E402

BLUE = ("5b9be6", "2e6fc0", "245a9e")
BLUE_OVER = ("7db2ee", "3f82d4", "2a66b0")
GREEN = ("5cbf6a", "36994a", "2b7a3b")
GREEN_OVER = ("7dd08a", "45ad59", "338a45")
GREY = ("e4e4e4", "cfcfcf", "b5b5b5")
GREY_OVER = ("ececec", "d9d9d9", "b5b5b5")
PALE = ("f0f0f0", "e2e2e2", "cccccc")


def main():
    os.makedirs(OUT, exist_ok=True)
    w, h = 110, 30
    # The copy dialog's Copy button: not yet chosen, chosen.
    save("imgButtonOK2Invalid", w, h, button(w, h, *PALE))
    save("btnCopy", w, h, button(w, h, *BLUE))
    save("btnCopyInvalid", w, h, button(w, h, *PALE))
    # The generation download's first step.
    save("imgButtonNext", w, h, button(w, h, *BLUE))
    save("imgButtonNextOver", w, h, button(w, h, *BLUE_OVER))
    save("imgButtonNext2", w, h, button(w, h, *PALE))
    # Its second step.
    save("imgButtonBack", w, h, button(w, h, *GREY))
    save("imgButtonBackOver", w, h, button(w, h, *GREY_OVER))
    # The same hover picture under the shorter name some screens ask for.
    save("imgButtonBackOv", w, h, button(w, h, *GREY_OVER))
    save("btnDownload", w, h, button(w, h, *GREEN))
    save("btnDownloadOver", w, h, button(w, h, *GREEN_OVER))
    save("btnDownloadInvalid", w, h, button(w, h, *PALE))
    w = 120
    save("imgButtonSelectFolder", w, h, button(w, h, *GREY))
    save("imgButtonSelectFolderOver", w, h, button(w, h, *GREY_OVER))


if __name__ == "__main__":
    main()
