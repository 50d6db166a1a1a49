"""Builds the extension tavesk._tavesk from the portable core's sources beside this folder.

The dictionary it finds by default: $TAVESK_DIC, else the one a CMake build in ../build wrote,
else /var/lib/tavesk/current (kept by `tavesk update`), else the installed one
($TAVESK_INSTALL_PREFIX, default /usr/local, then share/tavesk), else the package's
/usr/share/tavesk. Compile jobs: $TAVESK_BUILD_JOBS, default 8.
"""

import glob
import os

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension, build_ext
from setuptools import setup

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SRC = os.path.join(ROOT, "src")
# The core's folders, from the table the CMake build makes its layers from.
LAYERS = os.path.join(SRC, "CoreLayers.txt")
# Of platform/, only the subfolder of this system.
OTHER_SYSTEM = os.path.join(SRC, "platform", "win32") + os.sep


def core_folders():
    with open(LAYERS, encoding="utf-8") as table:
        return [line.split()[0] for line in table if line[:1].isalpha()]


def sources():
    found = []
    if os.path.exists(LAYERS):
        for folder in core_folders() + ["shells/python"]:
            paths = glob.glob(os.path.join(SRC, folder, "**", "*.cpp"), recursive=True)
            found += sorted(path for path in paths if not path.startswith(OTHER_SYSTEM))
    # setuptools takes sources only relative to this folder.
    found = [os.path.relpath(path, HERE) for path in found]
    if not found:
        raise SystemExit(f"tavesk: no sources under {SRC}; install from the project's python/ folder")
    return found


def quoted(path):
    return '"' + path.replace("\\", "\\\\").replace('"', '\\"') + '"'


prefix = os.environ.get("TAVESK_INSTALL_PREFIX", "/usr/local")
ParallelCompile("TAVESK_BUILD_JOBS", default=8).install()
extension = Pybind11Extension(
    "tavesk._tavesk",
    sources(),
    include_dirs=[SRC],
    cxx_std=20,
    define_macros=[
        ("TAVESK_BUILD_DICTIONARY", quoted(os.path.join(ROOT, "build", "PostCode.idx"))),
        ("TAVESK_INSTALLED_DICTIONARY", quoted(os.path.join(prefix, "share", "tavesk", "PostCode.idx"))),
    ],
    extra_compile_args=["-O2"],
)


class BuildExt(build_ext):
    """Makes the object folders first: the sources lie outside this folder ("../src/..."), and
    the parallel compile does not make such folders itself."""

    def build_extensions(self):
        for ext in self.extensions:
            for obj in self.compiler.object_filenames(ext.sources, output_dir=self.build_temp):
                os.makedirs(os.path.dirname(obj), exist_ok=True)
        super().build_extensions()


setup(ext_modules=[extension], cmdclass={"build_ext": BuildExt})
