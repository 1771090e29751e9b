"""Keyword arguments as settings.ini assignments ("section.key=value").

Every keyword maps onto a key of the settings file; what is not given takes
the file's default, as it does for karvo-batch with an empty settings file.
"""

import functools
import numbers

# List positions of the desktop program's lists, by the batch tool's names
# (the native module's table).
from ._karvo import CRITERION_KEYS as CRITERIA
from ._karvo import METHOD_KEYS as METHODS
from ._karvo import TRANSFORMATION_KEYS as TRANSFORMS

CONFIDENCE_LEVELS = (None, 50, 75, 90, 95, 99)
CONSTANTS = ("alpha", "gamma", "damping", "delta")
# The settings file calls the damping constant "damp".
_KEY_NAME = {"alpha": "alpha", "gamma": "gamma", "damping": "damp", "delta": "delta"}

_SPEC = "method_specification"
_FORECASTS = "forecasts_parameters"

# Keywords that take a number or a flag and the key each one sets.
_PLAIN_KEYS = {
    "alpha": f"{_SPEC}.alpha_value",
    "gamma": f"{_SPEC}.gamma_value",
    "damping": f"{_SPEC}.damp_value",
    "delta": f"{_SPEC}.delta_value",
    "period": f"{_SPEC}.period_length",
    "multiplicative": f"{_SPEC}.use_multipl_seasonality",
    "skip_failed_trials": f"{_SPEC}.skip_failed_trials",
    "horizon": f"{_FORECASTS}.horizon",
    "step": f"{_FORECASTS}.step",
    "digits": "settings.digits",
    "write_history": "settings.write_history",
}

SETTING_KEYWORDS = frozenset(_PLAIN_KEYS) | {
    "method", "criterion", "transform", "optimise", "harmonics", "init_count", "confidence",
    "settings"}


def _choice(name, value, names):
    if isinstance(value, str) and value.lower() in names:
        return names.index(value.lower())
    if isinstance(value, numbers.Integral) and not isinstance(value, bool) and 0 <= value < len(names):
        return int(value)
    raise ValueError(f"{name} must be one of {', '.join(names)}, not {value!r}")


def _text(name, value):
    if isinstance(value, bool):
        return "1" if value else "0"
    if isinstance(value, numbers.Integral):
        return str(int(value))
    if isinstance(value, numbers.Real):
        return repr(float(value))
    if isinstance(value, str):
        return value
    raise TypeError(f"{name} must be a number, not {type(value).__name__}")


def _optimised(value):
    names = (value,) if isinstance(value, str) else tuple(value)
    for name in names:
        if name not in CONSTANTS:
            raise ValueError(f"optimise names constants among {', '.join(CONSTANTS)}, not {name!r}")
    return [f"{_SPEC}.optim_{_KEY_NAME[c]}={int(c in names)}" for c in CONSTANTS]


def assignments(settings=None, **keywords):
    """The assignments for `keywords`, after the raw `settings` mapping
    {"section.key": value}; raises TypeError or ValueError naming the mistake."""
    out = [f"{key}={_text(key, value)}" for key, value in (settings or {}).items()]
    for name, value in keywords.items():
        if value is None and name not in ("transform", "init_count", "harmonics", "confidence"):
            continue
        if name in _PLAIN_KEYS:
            out.append(f"{_PLAIN_KEYS[name]}={_text(name, value)}")
        elif name == "method":
            out.append(f"{_SPEC}.method={_choice(name, value, METHODS)}")
        elif name == "criterion":
            out.append(f"{_SPEC}.criterion={_choice(name, value, CRITERIA)}")
        elif name == "transform":
            out.append(f"{_SPEC}.transformation={_choice(name, value or 'none', TRANSFORMS)}")
        elif name == "optimise":
            out += _optimised(value)
        elif name == "harmonics":
            out.append(f"{_SPEC}.use_harmonics={int(value is not None)}")
            if value is not None:
                out.append(f"{_SPEC}.num_harmonics={_text(name, value)}")
        elif name == "init_count":
            out.append(f"{_SPEC}.use_all_for_initialization={int(value is None)}")
            if value is not None:
                out.append(f"{_SPEC}.initial_count={_text(name, value)}")
        elif name == "confidence":
            if value not in CONFIDENCE_LEVELS:
                raise ValueError(f"confidence must be one of {CONFIDENCE_LEVELS}, not {value!r}")
            out.append(f"{_FORECASTS}.confidence_level={CONFIDENCE_LEVELS.index(value)}")
        else:
            raise TypeError(f"unknown setting {name!r}")
    return out


@functools.lru_cache(maxsize=64)
def _controls(assigned):
    from . import _karvo
    return _karvo.Controls(list(assigned))


def controls(**keywords):
    """The native settings for `keywords`, read once for each distinct set."""
    return _controls(tuple(assignments(**keywords)))
