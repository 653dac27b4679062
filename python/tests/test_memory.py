"""Memory: flat over a long stream, and nothing kept by a renderer once it is
gone. The library's memory comes from the interpreter's raw allocator, so
tracemalloc counts it."""

import gc
import sys
import tracemalloc

import pytest

import tavlo
from conftest import fixture_bytes

# HTML pages are slower to make; a shorter stream shows the same.
STREAM_BYTES = {"ansi": 50_000_000, "html": 10_000_000}


def repeated(data, size):
    """About `size` bytes of `data` repeated, cut after a line end."""
    whole = data * (size // len(data) + 1)
    return whole[:whole.rfind(b"\n", 0, size) + 1]


@pytest.fixture
def traced():
    tracemalloc.start()
    yield
    tracemalloc.stop()


def test_the_library_memory_is_traced(traced):
    # A table is held whole until it ends: its rows must show up.
    rows = b"".join(b"| %d | a cell of some words |\n" % i for i in range(20000))
    with tavlo.Renderer(width=80, hyperlinks=False) as renderer:
        before = tracemalloc.get_traced_memory()[0]
        renderer.feed(b"| n | text |\n|---|---|\n" + rows)
        assert tracemalloc.get_traced_memory()[0] - before > len(rows)
        renderer.close()
    assert tracemalloc.get_traced_memory()[0] - before < 4096


@pytest.mark.parametrize("options", [dict(width=80, hyperlinks=True), dict(format="html", hyperlinks=False)],
                         ids=["ansi", "html"])
def test_memory_stays_flat_over_a_long_stream(traced, options):
    # A reply with a table and a chart, then running text and lists.
    document = fixture_bytes("python/reply.md") + fixture_bytes("corpus/python3-pip--topics_dependency-resolution.md")
    block = repeated(document, 1 << 16)
    feeds = STREAM_BYTES[options.get("format", "ansi")] // len(block) + 1
    held, peaks = [], []
    with tavlo.Renderer(**options) as renderer:
        tracemalloc.reset_peak()
        for done in range(1, feeds + 1):
            renderer.feed(block)
            if done % 16 == 0:  # about every megabyte
                current, peak = tracemalloc.get_traced_memory()
                held.append(current)
                peaks.append(peak)
                tracemalloc.reset_peak()
        renderer.close()
    # The first megabyte sets the level; nothing later climbs above it.
    assert max(held) - held[0] < 16384, held
    assert max(peaks[1:]) <= peaks[0] * 1.1 + 65536, peaks


def feed_loop(data):
    with tavlo.Renderer(width=40, hyperlinks=True) as renderer:
        for start in range(0, len(data), 64):
            renderer.feed(data[start:start + 64])
        renderer.feed(memoryview(data)[:10])
        renderer.feed(data[:100].decode("utf-8", "ignore"))
        renderer.close()
        try:
            renderer.feed("after close")
        except tavlo.Error:
            pass
    tavlo.render(data[:400], format="html", hyperlinks=False)
    try:
        tavlo.render("x", width=4, margins=2)
    except tavlo.Error:
        pass


def test_no_references_or_blocks_are_left_behind(traced):
    data = fixture_bytes("python/reply.md")
    for _ in range(20):
        feed_loop(data)
    gc.collect()
    blocks = sys.getallocatedblocks()
    traced_before = tracemalloc.get_traced_memory()[0]
    references = sys.getrefcount(data)
    for _ in range(300):
        feed_loop(data)
    gc.collect()
    # A leak of one object per loop would leave 300 blocks or more.
    assert sys.getallocatedblocks() - blocks < 100
    assert tracemalloc.get_traced_memory()[0] - traced_before < 16384
    assert sys.getrefcount(data) == references
