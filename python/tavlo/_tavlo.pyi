# The extension module under the tavlo package.
from typing import Optional, TypeVar, Union

VERSION: str

class Error(Exception):
    """A failure of the library."""

    status: int
    """The library's status: 1 invalid argument, 2 out of memory, 3 io error, 4 parse error."""
    status_name: str
    """The status's text, e.g. "invalid argument"."""
    message: str
    """The library's message."""
    output: str
    """What the call wrote before the failure."""

_Self = TypeVar("_Self", bound="RendererBase")

class RendererBase:
    def __init__(self, *, format: int = 0, width: int = 0, margin_left: int = 0, margin_right: int = 0,
                 boring: bool = False, hyperlinks: bool = False, theme: str = "default",
                 content_width: float = 0.0, title: Optional[str] = None) -> None: ...
    def feed(self, chunk: Union[str, bytes, bytearray, memoryview], /) -> str: ...
    def close(self) -> str: ...
    def release(self) -> None: ...
    @property
    def closed(self) -> bool: ...
    def __enter__(self: "_Self") -> "_Self": ...
    def __exit__(self, *exc_info: object) -> bool: ...

def themes() -> list[str]: ...
def terminal_width(fd: int, /) -> int: ...
def detect_hyperlinks() -> bool: ...
