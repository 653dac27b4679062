"""The package's output: the tool's bytes for the same document and options,
the same for any split of the input, and decided output handed out before
the document ends."""

import io
import random
import sys
import threading

import pytest

import tavlo
from conftest import fixture_bytes

REPLY = "python/reply.md"

# (fixture, package options, the tool's arguments)
SAME_AS_TOOL = [
    (REPLY, dict(width=80, hyperlinks=False), ["-w", "80", "-8", "off"]),
    (REPLY, dict(width=40, theme="Dracula", hyperlinks=True), ["-w", "40", "-t", "Dracula", "-8", "on"]),
    (REPLY, dict(width=20, boring=True, hyperlinks=False), ["-w", "20", "-b", "-8", "off"]),
    (REPLY, dict(width=60, margins=(2, 5), hyperlinks=False),
     ["-w", "60", "--margin-left", "2", "--margin-right", "5", "-8", "off"]),
    (REPLY, dict(width=50, margins=3, theme="solarized-light", hyperlinks=False),
     ["-w", "50", "--margin-left", "3", "--margin-right", "3", "-t", "solarized-light", "-8", "off"]),
    (REPLY, dict(format="html", hyperlinks=False), ["--html", "-8", "off"]),
    (REPLY, dict(format="html", width=70, boring=True, theme="nord", hyperlinks=False),
     ["--html", "-w", "70", "-b", "-t", "nord", "-8", "off"]),
    (REPLY, dict(format="html", title="Given <title>", hyperlinks=False),
     ["--html", "-T", "Given <title>", "-8", "off"]),
    ("parser/mixed.md", dict(width=80, hyperlinks=False), ["-w", "80", "-8", "off"]),
    ("parser/front_matter.md", dict(format="html", hyperlinks=False), ["--html", "-8", "off"]),
    ("terminal/lists_and_quotes.md", dict(width=40, hyperlinks=False), ["-w", "40", "-8", "off"]),
    ("terminal/charts.md", dict(width=72, hyperlinks=False), ["-w", "72", "-8", "off"]),
    ("inline/constructs.md", dict(width=80, hyperlinks=True), ["-w", "80", "-8", "on"]),
    ("corpus/zstd--README.md", dict(width=100, hyperlinks=False), ["-w", "100", "-8", "off"]),
    ("corpus/zstd--README.md", dict(format="html", hyperlinks=False), ["--html", "-8", "off"]),
]


@pytest.mark.parametrize("name, options, arguments", SAME_AS_TOOL)
def test_render_writes_what_the_tool_writes(tool, name, options, arguments):
    data = fixture_bytes(name)
    expected = tool(arguments, data)
    assert tavlo.render(data, **options) == expected
    assert tavlo.render(data.decode("utf-8"), **options) == expected


@pytest.mark.parametrize("document", [
    b"\n \t\r\n## Spaced title ##\nText\n", b"# Only a heading", b"    # indented code\n", b"#NoSpace\n",
    b"####### seven\n", b"# Title\r\n\r\nText\r\n", b"#\n\nempty heading\n", b"", b"\n\n",
    b"# " + b"a heading too long to wait for " * 2500 + b"\n",
])
def test_the_page_title_is_the_tools_for_any_split(tool, document):
    expected = tool(["--html", "-8", "off"], document)
    assert tavlo.render(document, format="html", hyperlinks=False) == expected
    one_by_one = [document[i:i + 1] for i in range(len(document))]
    assert "".join(fed(one_by_one, format="html", hyperlinks=False)) == expected


def test_width_none_is_the_terminal_width_else_columns(tool, monkeypatch):
    data = fixture_bytes(REPLY)
    monkeypatch.setenv("COLUMNS", "33")
    monkeypatch.setattr(sys, "stdout", io.StringIO())  # no terminal
    assert tavlo.render(data, hyperlinks=False) == tool(["-8", "off"], data, {"COLUMNS": "33"})
    out = io.StringIO()
    tavlo.stream([data], out, hyperlinks=False)
    assert out.getvalue() == tool(["-8", "off"], data, {"COLUMNS": "33"})


def test_hyperlinks_none_follows_the_environment(tool, monkeypatch):
    data = b"See [the site](https://example.invalid/).\n"
    for environment in ({"TERM_PROGRAM": "WezTerm"}, {"OSC8": "0", "TERM_PROGRAM": "WezTerm"}):
        for name in ("OSC8", "DOMTERM", "WT_SESSION", "TERM_PROGRAM", "TERM", "VTE_VERSION"):
            monkeypatch.delenv(name, raising=False)
        for name, value in environment.items():
            monkeypatch.setenv(name, value)
        assert tavlo.render(data, width=80) == tool(["-w", "80"], data)


def pieces(data, cuts):
    cuts = sorted(cuts)
    return [data[a:b] for a, b in zip([0] + cuts, cuts + [len(data)])]


def fed(chunks, **options):
    """Each feed's output, then close's."""
    with tavlo.Renderer(**options) as renderer:
        return [renderer.feed(chunk) for chunk in chunks] + [renderer.close()]


@pytest.mark.parametrize("options", [dict(width=40, hyperlinks=True), dict(format="html", hyperlinks=False)],
                         ids=["ansi", "html"])
def test_every_cut_in_two_gives_the_same_output(options):
    data = fixture_bytes(REPLY)
    whole = tavlo.render(data, **options)
    step = 1 if options.get("format") != "html" else 5
    for cut in range(0, len(data) + 1, step):
        assert "".join(fed(pieces(data, [cut]), **options)) == whole, cut


@pytest.mark.parametrize("name", [REPLY, "parser/mixed.md", "inline/constructs.md", "terminal/charts.md",
                                  "corpus/libffi8--README.md"])
@pytest.mark.parametrize("options", [dict(width=20, hyperlinks=True), dict(width=80, boring=True),
                                     dict(format="html", hyperlinks=False)], ids=["ansi20", "boring80", "html"])
def test_random_chunks_of_bytes_and_of_text_give_the_same_output(name, options):
    data = fixture_bytes(name)
    text = data.decode("utf-8")
    whole = tavlo.render(data, **options)
    generator = random.Random(len(data))
    for _ in range(4):
        cuts = [generator.randrange(len(data)) for _ in range(generator.randrange(1, len(data) // 8))]
        assert "".join(fed(pieces(data, cuts), **options)) == whole
        assert "".join(fed(pieces(text, cuts), **options)) == whole
        assert "".join(fed([memoryview(piece) for piece in pieces(bytearray(data), cuts)], **options)) == whole


def test_bytes_one_at_a_time_come_out_as_whole_characters():
    # Every piece of output is a str; a character whose bytes arrive in
    # several feeds comes out whole, never as replacement characters.
    data = "é — 東京 🐍 ```\n🐍 東\n```\n".encode("utf-8")
    for options in (dict(width=20, hyperlinks=False), dict(format="html", hyperlinks=False)):
        outputs = fed([data[i:i + 1] for i in range(len(data))], **options)
        assert "".join(outputs) == tavlo.render(data, **options)
        assert "\ufffd" not in "".join(outputs)


def test_invalid_utf8_in_bytes_becomes_replacement_characters():
    assert tavlo.render(b"a \xff\xfe b\n", width=20, boring=True) == "a \ufffd\ufffd b\n"


def test_feed_returns_what_became_decided_before_close():
    with tavlo.Renderer(width=40, boring=True) as renderer:
        assert renderer.feed("A finished paragraph.\n\n") == "A finished paragraph."
        assert renderer.feed("Words of a line that ") == "\n\nWords of a line"
        assert renderer.feed("goes on\n") == " that goes on"
        assert renderer.feed("- an item\n") == "\n\n- an item"
        assert renderer.close() == "\n"
    with tavlo.Renderer(format="html", hyperlinks=False) as renderer:
        assert renderer.feed("   \n") == ""  # the title is not decided yet
        page = renderer.feed("# Title\n\nA paragraph.\n\n")
        assert page.startswith("<!doctype html>") and "<title>Title</title>" in page
        assert "A paragraph." in page and "</html>" not in page
        assert renderer.close().rstrip().endswith("</html>")


def test_a_first_line_that_decides_no_title_starts_the_page_at_once():
    with tavlo.Renderer(format="html", hyperlinks=False) as renderer:
        assert renderer.feed("Plain text").startswith("<!doctype html>")
    with tavlo.Renderer(format="html", title="Known", hyperlinks=False) as renderer:
        assert "<title>Known</title>" in renderer.feed("")


class RecordingFile(io.StringIO):
    def __init__(self):
        super().__init__()
        self.flushes = 0

    def flush(self):
        self.flushes += 1
        super().flush()


def test_stream_writes_and_flushes_each_chunk_before_the_next_arrives():
    out = RecordingFile()
    seen = []

    def reply():
        for chunk in ["# Hello\n\n", "First paragraph.\n\n", "Second"]:
            yield chunk
            seen.append((out.getvalue(), out.flushes))

    tavlo.stream(reply(), out, width=40, boring=True)
    assert seen[0] == ("# Hello\n", 1)
    assert seen[1] == ("# Hello\n\nFirst paragraph.", 2)
    assert seen[2] == ("# Hello\n\nFirst paragraph.\n\n", 3)  # "Second" may go on
    assert out.getvalue() == tavlo.render("# Hello\n\nFirst paragraph.\n\nSecond", width=40, boring=True)


def test_an_interrupted_stream_ends_the_document_with_what_arrived():
    out = io.StringIO()

    def reply():
        yield "Some **bold [link](https://example.invalid/) text"
        raise KeyboardInterrupt

    with pytest.raises(KeyboardInterrupt):
        tavlo.stream(reply(), out, width=40, hyperlinks=True)
    assert out.getvalue() == tavlo.render("Some **bold [link](https://example.invalid/) text", width=40,
                                          hyperlinks=True)
    assert out.getvalue().endswith("\n")


def test_themes_are_the_tools(tool):
    assert tavlo.themes() == tool(["--list-themes"], b"").split()
    assert len(tavlo.themes()) == 32 and "default" in tavlo.themes()


def test_renderers_in_threads_do_not_disturb_each_other():
    data = fixture_bytes(REPLY)
    whole = tavlo.render(data, width=30, hyperlinks=False)
    results = []

    def work():
        for _ in range(10):
            results.append("".join(fed(pieces(data, list(range(0, len(data), 16))), width=30, hyperlinks=False)))

    threads = [threading.Thread(target=work) for _ in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert results == [whole] * 40
