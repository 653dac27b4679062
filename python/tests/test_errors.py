"""Failures: the library's as tavlo.Error with its status and message, wrong
arguments as the usual Python exceptions."""

import pytest

import tavlo


def test_feed_and_close_after_close_are_refused_by_the_library():
    renderer = tavlo.Renderer(width=40, boring=True)
    assert renderer.feed("text") == ""
    assert renderer.close() == "text\n"
    assert renderer.closed and renderer.close() == ""
    with pytest.raises(tavlo.Error) as caught:
        renderer.feed("more")
    error = caught.value
    assert (error.status, error.status_name, error.message) == (1, "invalid argument", "push parser already ended")
    assert str(error) == "invalid argument: push parser already ended"
    assert error.output == ""


def test_margins_that_leave_no_column_are_refused_by_the_library():
    with pytest.raises(tavlo.Error) as caught:
        tavlo.render("x", width=10, margins=(4, 6))
    assert caught.value.status == 1
    assert caught.value.message == "left margin 4 and right margin 6 leave no column of width 10"
    # HTML has no margins to leave room for.
    assert tavlo.render("x", width=10, margins=(4, 6), format="html", hyperlinks=False).endswith("</html>\n")


@pytest.mark.parametrize("options, exception, text", [
    (dict(format="pdf"), ValueError, "format must be 'ansi' or 'html'"),
    (dict(theme="no-such-theme"), ValueError, "unknown theme 'no-such-theme'"),
    (dict(theme=3), TypeError, "theme must be a str"),
    (dict(width=0), ValueError, "width must be from 1 to 10000"),
    (dict(width=10001), ValueError, "width must be from 1 to 10000"),
    (dict(width=80.0), TypeError, "width must be an int"),
    (dict(width=True), TypeError, "width must be an int"),
    (dict(margins=-1), ValueError, "margins must not be negative"),
    (dict(margins=(1, -1)), ValueError, "margins must not be negative"),
    (dict(margins=(1, 2, 3)), TypeError, "margins must be an int or a \\(left, right\\) pair"),
    (dict(margins="1"), TypeError, "margins must be an int or a"),
    (dict(margins=(1, 2.0)), TypeError, "margins must be an int, not float"),
    (dict(title=b"bytes"), TypeError, "title must be a str or None"),
])
def test_wrong_options_raise_before_anything_is_rendered(options, exception, text):
    for make in (lambda: tavlo.Renderer(**options), lambda: tavlo.render("x", **options),
                 lambda: tavlo.stream(["x"], **options)):
        with pytest.raises(exception, match=text):
            make()


def test_wrong_chunks_raise_and_leave_the_renderer_usable():
    with tavlo.Renderer(width=40, boring=True) as renderer:
        with pytest.raises(TypeError, match="a chunk must be str or bytes-like, not int"):
            renderer.feed(3)
        with pytest.raises(UnicodeEncodeError):
            renderer.feed("lone \ud800 surrogate")
        renderer.feed("still ")
        assert renderer.close() == "still\n"


def test_a_released_renderer_takes_no_calls():
    with tavlo.Renderer(width=40) as renderer:
        renderer.feed("text")
    for call in (lambda: renderer.feed("x"), renderer.close):
        with pytest.raises(ValueError, match="the renderer was released"):
            call()
    renderer.release()  # twice is harmless


def test_error_is_an_exception_the_package_exports():
    assert issubclass(tavlo.Error, Exception)
    assert tavlo.Error.__module__ == "tavlo"
