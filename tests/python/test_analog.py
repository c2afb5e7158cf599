"""ADC1's inputs from Python: a voltage set on PA0 shows in the code the adc_print image prints,
and a bad pin or voltage is a ValueError in words."""

import pytest

import corvale


def test_set_analog_reaches_the_conversion(test_image):
    board = corvale.Board(test_image("adc_print"))
    board.set_analog("PA0", 1.0)
    board.run(until_text="adc=1241", timeout=0.1)
    board.set_analog("PA0", 3.6)
    board.run(until_text="adc=4095", timeout=0.1)


@pytest.mark.parametrize("pin, volts, words", [
    ("PA8", 1.0, "PA8 is not a pin with an ADC channel"),
    ("PA0", float("nan"), "the voltage is not a number"),
    ("PA0", 3.7, "3.7 V is outside 0 to 3.6 V"),
])
def test_bad_inputs_are_refused(test_image, pin, volts, words):
    board = corvale.Board(test_image("adc_print"))
    with pytest.raises(ValueError, match=words):
        board.set_analog(pin, volts)
