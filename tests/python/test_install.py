"""`cmake --install` gives a package that imports and runs from the prefix."""

import os
import subprocess
import sys

from conftest import BUILD_DIR


def test_the_installed_package_imports_and_fits(tmp_path):
    subprocess.run(["cmake", "--install", str(BUILD_DIR), "--prefix", str(tmp_path), "--component", "python"],
                   check=True, capture_output=True)
    site = tmp_path / "lib" / "python3" / "dist-packages"
    environment = dict(os.environ, PYTHONPATH=str(site))
    out = subprocess.run(
        [sys.executable, "-c", "import karvo, karvo.dask; print(karvo.__file__); "
                               "print(karvo.fit([1, 2, 3, 5], [1.0, 2.0, 2.5, 4.0], optimise='alpha').runs > 0)"],
        cwd=tmp_path, env=environment, capture_output=True, text=True, check=True).stdout.split()
    assert out == [str(site / "karvo" / "__init__.py"), "True"]
