"""Builds the extension module tavlo._tavlo with the project's CMake (the
library and the module only) and puts it beside the package's Python files.
The version is the project's."""

import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE_DIR = pathlib.Path(__file__).resolve().parent.parent


def project_version():
    found = re.search(r"project\(tavlo VERSION ([0-9.]+)", (SOURCE_DIR / "CMakeLists.txt").read_text())
    return found.group(1)


class CMakeBuild(build_ext):
    def build_extension(self, extension):
        build_dir = pathlib.Path(self.build_temp).resolve() / "cmake"
        generator = ["-G", "Ninja"] if shutil.which("ninja") else []
        subprocess.run(["cmake", "-S", str(SOURCE_DIR), "-B", str(build_dir), *generator,
                        "-DCMAKE_BUILD_TYPE=Release", "-DTAVLO_TESTS=OFF", "-DTAVLO_PYTHON=ON",
                        "-DBUILD_SHARED_LIBS=OFF", "-DPython3_EXECUTABLE=" + sys.executable], check=True)
        subprocess.run(["cmake", "--build", str(build_dir), "--target", "tavlo_python"], check=True)
        built = build_dir / "python" / "tavlo" / pathlib.Path(self.get_ext_filename("_tavlo")).name
        target = pathlib.Path(self.get_ext_fullpath(extension.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(version=project_version(),
      ext_modules=[Extension("tavlo._tavlo", sources=[])],
      cmdclass={"build_ext": CMakeBuild})
