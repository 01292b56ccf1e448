#!/usr/bin/env python3
"""Writes the game's manual page (section 6), gzip-compressed, around what `sharkarena --help`
prints, so that the page lists the same flags as the program it is installed with.

    tools/make_manpage.py BINARY VERSION DATE OUTPUT.6.gz
"""
import gzip
import subprocess
import sys


def roff_text(text):
    """Plain text as roff: backslashes and minus signs escaped, and no line taken for a request."""
    lines = []
    for line in text.replace("\\", "\\e").replace("-", "\\-").splitlines():
        lines.append("\\&" + line if line.startswith((".", "'")) else line)
    return "\n".join(lines)


def page(help_text, version, date):
    return "\n".join([
        '.TH SHARKARENA 6 "%s" "sharkarena %s" "Games"' % (date, version),
        ".SH NAME",
        "sharkarena \\- arena game: eat fish, grow and outrace six rival sharks",
        ".SH SYNOPSIS",
        ".B sharkarena",
        "[\\fIoptions\\fR]",
        ".SH DESCRIPTION",
        "A single-player arena game set to music. You steer a shark through a side-view sea, eat",
        "fish to grow, and race six named rival sharks in a live ranking over a two-minute match",
        "with a half-time break. With a display the game opens a window; without one, or with",
        ".BR \\-\\-headless ,",
        "it runs on a virtual clock, and",
        ".B \\-\\-autoplay",
        "lets a bot play.",
        ".SH OPTIONS",
        "As printed by",
        '.BR "sharkarena \\-\\-help" :',
        ".PP",
        ".nf",
        roff_text(help_text),
        ".fi",
        ".SH ENVIRONMENT",
        ".TP",
        ".B SHARKARENA_ASSETS_DIR",
        "The folder of the game's own files (Resources/, StreamingAssets/ and songs/), in place of",
        "share/sharkarena beside the executable's bin/ folder.",
        ".TP",
        ".B XDG_DATA_HOME",
        "Where the per-user data folder is made (sharkarena/ in it).",
        ".TP",
        '.BR DISPLAY ", " WAYLAND_DISPLAY ", " SDL_VIDEODRIVER',
        "Whether there is a display to open a window on.",
        ".SH FILES",
        ".TP",
        ".I ~/.local/share/sharkarena/",
        "The per-user data folder: settings, song progress, downloaded songs and the log. Removing",
        "the game leaves it; remove it to start afresh.",
        ".SH EXIT STATUS",
        "0 after a normal run, 1 when an output cannot be written or the game's files are missing,",
        "2 for a malformed command line.",
        "",
    ])


def main():
    binary, version, date, output = sys.argv[1:5]
    help_text = subprocess.run([binary, "--help"], capture_output=True, text=True, check=True).stdout
    # mtime=0 and no name in the header: the same page gives the same bytes.
    with open(output, "wb") as raw, gzip.GzipFile(filename="", mode="wb", fileobj=raw, compresslevel=9, mtime=0) as f:
        f.write(page(help_text, version, date).encode())
    return 0


if __name__ == "__main__":
    sys.exit(main())
