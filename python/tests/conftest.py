import os
import pathlib
import subprocess

import pytest

FIXTURES = pathlib.Path(__file__).resolve().parents[2] / "tests" / "fixtures"


def fixture_bytes(name):
    return (FIXTURES / name).read_bytes()


@pytest.fixture(scope="session")
def tool():
    """Runs the tavlo executable named by TAVLO_EXECUTABLE on some input and
    gives its standard output."""
    path = os.environ.get("TAVLO_EXECUTABLE")
    if not path or not os.access(path, os.X_OK):
        pytest.skip("TAVLO_EXECUTABLE does not name the tavlo executable")

    def run(arguments, data, environment=None):
        done = subprocess.run([path, *arguments], input=data, capture_output=True,
                              env={**os.environ, **(environment or {})}, check=True)
        return done.stdout.decode("utf-8")

    return run
