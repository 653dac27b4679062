"""Streaming Markdown rendering for terminals and HTML pages.

Markdown goes in as it arrives (str, or UTF-8 bytes cut anywhere) and every
block leaves as soon as the input decides it; the output is the same however
the input was split, and the same as the ``tavlo`` tool writes for the same
document and options.

    render(text, **options) -> str       a whole document at once
    Renderer(**options)                  feed(chunk) -> str, close() -> str
    stream(chunks, file, **options)      writes and flushes as chunks arrive
    themes() -> list[str]                the theme names

Options (keyword-only, the same for all three):

    width       columns of terminal output; None: the terminal's, else
                COLUMNS, else 80. For HTML, the page's content width in ch
                (None: 96).
    theme       one of themes(), case-insensitive ("default").
    format      "ansi" (terminal text) or "html" (one self-contained page).
    boring      no escape sequences at all (HTML: neutral colours).
    hyperlinks  OSC 8 hyperlinks in terminal text; None: when the
                environment names a terminal that shows them.
    margins     blank columns left and right of terminal text: an int for
                both sides or a (left, right) pair.
    title       the HTML page's title; None: the text of the document's
                first line when it is a heading.

Failures of the library raise tavlo.Error, whose status, status_name and
message are the library's; wrong option values raise ValueError or TypeError.
"""

from __future__ import annotations

import sys
from typing import IO, Iterable, Literal, Optional, Tuple, Union

from ._tavlo import VERSION, Error, RendererBase
from ._tavlo import detect_hyperlinks as _detect_hyperlinks
from ._tavlo import terminal_width as _terminal_width
from ._tavlo import themes as _themes

__all__ = ["Error", "Renderer", "render", "stream", "themes"]
__version__ = VERSION

Chunk = Union[str, bytes, bytearray, memoryview]
Margins = Union[int, Tuple[int, int]]
Format = Literal["ansi", "html"]

_FORMATS = {"ansi": 0, "html": 1}
_WIDTH_LIMIT = 10000


def themes() -> list[str]:
    """The names of the built-in themes, in the order `tavlo --list-themes` gives."""
    return _themes()


def _descriptor(file: object) -> int:
    try:
        return file.fileno()  # type: ignore[attr-defined]
    except (AttributeError, OSError, ValueError):
        return -1


def _whole_number(name: str, value: object) -> int:
    if isinstance(value, bool) or not isinstance(value, int):
        raise TypeError(f"{name} must be an int, not {type(value).__name__}")
    return value


def _settings(width: Optional[int], theme: str, format: str, boring: bool, hyperlinks: Optional[bool],
              margins: Margins, title: Optional[str]) -> dict:
    """The keyword arguments of RendererBase for the public options."""
    if format not in _FORMATS:
        raise ValueError(f"format must be 'ansi' or 'html', not {format!r}")
    if width is not None and not 1 <= _whole_number("width", width) <= _WIDTH_LIMIT:
        raise ValueError(f"width must be from 1 to {_WIDTH_LIMIT}, not {width}")
    if isinstance(margins, tuple) and len(margins) == 2:
        left, right = margins
    elif isinstance(margins, int):
        left = right = margins
    else:
        raise TypeError(f"margins must be an int or a (left, right) pair, not {margins!r}")
    if _whole_number("margins", left) < 0 or _whole_number("margins", right) < 0:
        raise ValueError(f"margins must not be negative, not {margins!r}")
    if not isinstance(theme, str):
        raise TypeError(f"theme must be a str, not {type(theme).__name__}")
    if title is not None and not isinstance(title, str):
        raise TypeError(f"title must be a str or None, not {type(title).__name__}")
    html = format == "html"
    if width is None and not html:
        width = _terminal_width(_descriptor(sys.stdout))
    return dict(
        format=_FORMATS[format],
        width=width or 0,
        margin_left=left,
        margin_right=right,
        boring=bool(boring),
        hyperlinks=_detect_hyperlinks() if hyperlinks is None else bool(hyperlinks),
        theme=theme,
        content_width=float(width) if html and width is not None else 0.0,
        title=title,
    )


class Renderer(RendererBase):
    """One Markdown document rendered as it arrives.

    feed(chunk) takes the next piece (str, or bytes cut anywhere, even inside
    a character) and returns the output it decided; close() ends the document
    and returns the rest. Used as a context manager, the renderer's memory is
    freed when the block ends (call close() inside it for the last output).

        with tavlo.Renderer(width=72) as renderer:
            for chunk in reply:
                print(renderer.feed(chunk), end="", flush=True)
            print(renderer.close(), end="", flush=True)
    """

    def __init__(self, *, width: Optional[int] = None, theme: str = "default", format: Format = "ansi",
                 boring: bool = False, hyperlinks: Optional[bool] = None, margins: Margins = 0,
                 title: Optional[str] = None) -> None:
        super().__init__(**_settings(width, theme, format, boring, hyperlinks, margins, title))


def render(text: Chunk, *, width: Optional[int] = None, theme: str = "default", format: Format = "ansi",
           boring: bool = False, hyperlinks: Optional[bool] = None, margins: Margins = 0,
           title: Optional[str] = None) -> str:
    """The whole rendering of one Markdown document."""
    with Renderer(width=width, theme=theme, format=format, boring=boring, hyperlinks=hyperlinks,
                  margins=margins, title=title) as renderer:
        return renderer.feed(text) + renderer.close()


def _write(file: IO[str], text: str) -> None:
    if text:
        file.write(text)
        file.flush()


def stream(chunks: Iterable[Chunk], file: Optional[IO[str]] = None, *, width: Optional[int] = None,
           theme: str = "default", format: Format = "ansi", boring: bool = False,
           hyperlinks: Optional[bool] = None, margins: Margins = 0, title: Optional[str] = None) -> None:
    """Renders the chunks of one document onto a text file (sys.stdout when
    None), writing and flushing what each chunk decides before the next is
    awaited. width None is the width of the file's terminal.

    When the loop is interrupted (KeyboardInterrupt, or an exception from
    the chunks), the document is ended with what arrived, so no style or
    hyperlink stays open on the terminal, and the exception goes on. A
    tavlo.Error leaves what was decided before it written.
    """
    output = sys.stdout if file is None else file
    if width is None and format == "ansi":
        width = _terminal_width(_descriptor(output))
    with Renderer(width=width, theme=theme, format=format, boring=boring, hyperlinks=hyperlinks,
                  margins=margins, title=title) as renderer:
        try:
            for chunk in chunks:
                _write(output, renderer.feed(chunk))
            _write(output, renderer.close())
        except Error as error:
            _write(output, error.output)
            raise
        except BaseException:
            if not renderer.closed:
                try:
                    _write(output, renderer.close())
                except Exception:
                    pass
            raise
