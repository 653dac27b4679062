"""Runs the package's pytest suite; exits 77 (skipped) with a message where
pytest is missing for this interpreter."""

import sys

try:
    import pytest
except ImportError:
    print("skipped: pytest is not installed for %s (apt-get install python3-pytest)" % sys.executable)
    sys.exit(77)

sys.exit(pytest.main(["-q", "-p", "no:cacheprovider", *sys.argv[1:]]))
