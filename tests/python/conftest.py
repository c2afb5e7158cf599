"""Where the tests find what the build made beside the product image: the firmware test images
and the corvale-sim program (CTest passes both; the defaults are the build tree's own)."""

import os
import pathlib

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
TEST_IMAGES = pathlib.Path(os.environ.get("CORVALE_TEST_IMAGES_DIR",
                                          ROOT / "build/firmware/test-images"))
SIM = pathlib.Path(os.environ.get("CORVALE_SIM", ROOT / "build/host/corvale-sim"))


@pytest.fixture
def test_image():
    """The path of a firmware test image by name: test_image("heap_starved")."""
    return lambda name: str(TEST_IMAGES / f"{name}.elf")


@pytest.fixture
def sim():
    """The corvale-sim program."""
    return str(SIM)
