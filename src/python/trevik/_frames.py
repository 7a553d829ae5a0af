"""Data frames and arrays as tables of engine slots, and back.

A slot is the engine's 32-bit value of one attribute of one case: a float for
a continuous, date or time attribute, a value number for a discrete one, and
two bit patterns for "unknown" and "not applicable".  The training data are
described here (each column's kind and values) and turned into slots; the
files they stand for, and everything a run does with them, are the engine's.
"""

import datetime
import numbers
import warnings

import numpy as np
import pandas as pd

from . import _engine

UNKNOWN = np.uint32(_engine.UNKNOWN)
NOT_APPLICABLE = np.uint32(_engine.NOT_APPLICABLE)
UNKNOWN_TIMESTAMP = np.int32(_engine.UNKNOWN_TIMESTAMP)
MAX_ITEM = 998  # the period that ends a list counts toward the reader's 999
# Day number of 1970-01-01: numpy's dates count from there.
EPOCH_DAY = _engine.parse_date("1970-01-01")
FIRST_DAY = _engine.parse_date("1000-01-01")
LAST_DAY = _engine.parse_date("9999-12-31")
_BLANKS = {ord("\t"): " ", ord("\n"): " ", ord("\r"): " "}


def item_text(value):
    """`value` as a data-set file holds a name or value (as an import takes
    it): a tab or line break is a blank, and there are none at the end."""
    return str(value).replace("\r\n", " ").translate(_BLANKS).rstrip(" ")


def check_item(text, what):
    """A ValueError unless `text` can be a name or value of a data-set file."""
    if text == "":
        raise ValueError(f"{what} is empty; a data-set file cannot hold it")
    if "\0" in text:
        raise ValueError(f"{what} holds a NUL character; a data-set file cannot hold it")
    if len(text.encode("utf-8")) > MAX_ITEM:
        raise ValueError(f"{what} is longer than {MAX_ITEM} bytes; a data-set file cannot hold it")


# ----------------------------------------------------------------- columns


def columns_of(X):
    """The columns of X as (names, list of Series, index); X a data frame or
    anything numpy makes a 2-D array of."""
    if isinstance(X, pd.DataFrame):
        if X.shape[0] == 0:
            raise ValueError(f"Found array with 0 sample(s) (shape={X.shape}) while a minimum of 1 is required.")
        if X.shape[1] == 0:
            raise ValueError(f"0 feature(s) (shape={X.shape}) while a minimum of 1 is required.")
        return [str(c) for c in X.columns], [X.iloc[:, j] for j in range(X.shape[1])], X.index
    from sklearn.utils.validation import check_array

    array = check_array(X, dtype=None, force_all_finite=False, ensure_2d=True, allow_nd=False)
    if np.iscomplexobj(array):
        raise ValueError("Complex data not supported")
    names = [f"x{j}" for j in range(array.shape[1])]
    return names, [pd.Series(array[:, j], copy=False) for j in range(array.shape[1])], None


def _is_number(v):
    return isinstance(v, numbers.Real) and not isinstance(v, (bool, np.bool_))


def _object_values(series):
    return series[~pd.isna(series)].to_numpy(dtype=object)


def kind_of(series):
    """The attribute kind a training column makes: "continuous", "discrete",
    "datetime" (a date or a timestamp, decided by the values) or "time"."""
    dtype = series.dtype
    if isinstance(dtype, pd.CategoricalDtype) or pd.api.types.is_bool_dtype(dtype):
        return "discrete"
    if pd.api.types.is_datetime64_any_dtype(dtype):
        return "datetime"
    if pd.api.types.is_timedelta64_dtype(dtype):
        return "time"
    if pd.api.types.is_complex_dtype(dtype):
        raise ValueError("Complex data not supported")
    if pd.api.types.is_numeric_dtype(dtype):
        return "continuous"
    values = _object_values(series)
    if len(values) and all(_is_number(v) for v in values):
        return "continuous"
    if len(values) and all(isinstance(v, (datetime.date, np.datetime64)) for v in values):
        return "datetime"
    if len(values) and all(isinstance(v, (datetime.time, datetime.timedelta, np.timedelta64)) for v in values):
        return "time"
    for v in values:
        if isinstance(v, (complex, np.complexfloating)):
            raise ValueError("Complex data not supported")
    return "discrete"


def _floats(series, column):
    """A numeric column as float64, missing values NaN."""
    if pd.api.types.is_bool_dtype(series.dtype):
        series = series.astype("float64")
    try:
        values = pd.to_numeric(series, errors="raise").to_numpy(dtype=np.float64, na_value=np.nan)
    except (TypeError, ValueError) as error:
        raise ValueError(f"column {column!r} is not numeric: {error}") from None
    return values


def continuous_slots(values, column):
    """float64 values (NaN unknown) as slots."""
    if np.isinf(values).any():
        raise ValueError(f"column {column!r} holds an infinite value; a case file cannot hold it")
    with np.errstate(over="ignore", invalid="ignore"):
        single = values.astype(np.float32)
    if np.isinf(single).any():
        raise ValueError(f"column {column!r} holds a value beyond the range of single precision")
    slots = single.view(np.uint32).copy()
    slots[np.isnan(single)] = UNKNOWN
    return slots


def _datetimes(series, column):
    """A column of dates or datetimes as datetime64[ns], NaT missing."""
    if pd.api.types.is_datetime64_any_dtype(series.dtype) and getattr(series.dt, "tz", None) is not None:
        series = series.dt.tz_localize(None)  # the clock time where it was taken
    try:
        return pd.to_datetime(series, errors="raise").to_numpy(dtype="datetime64[ns]")
    except (TypeError, ValueError, OverflowError) as error:
        raise ValueError(f"column {column!r} does not hold dates: {error}") from None


def _seconds_of_times(series, column):
    """A column of times of day (timedelta or datetime.time) as whole
    seconds after midnight, float64 with NaN missing."""
    if not pd.api.types.is_timedelta64_dtype(series.dtype):
        converted = []
        for v in series.to_numpy(dtype=object):
            if isinstance(v, datetime.time):
                v = datetime.timedelta(hours=v.hour, minutes=v.minute, seconds=v.second)
            converted.append(v)
        series = pd.Series(converted, index=series.index, dtype=object)
    try:
        deltas = pd.to_timedelta(series, errors="raise").to_numpy(dtype="timedelta64[ns]")
    except (TypeError, ValueError) as error:
        raise ValueError(f"column {column!r} does not hold times: {error}") from None
    missing = np.isnat(deltas)
    seconds = np.floor_divide(deltas.astype(np.int64), 10**9).astype(np.float64)
    seconds[missing] = np.nan
    bad = ~missing & ((seconds < 0) | (seconds >= 86400))
    if bad.any():
        raise ValueError(f"column {column!r} holds a time outside 00:00:00 .. 23:59:59")
    return seconds


def _day_numbers(dates):
    """datetime64[ns] values as day numbers (float64, NaN missing) and the
    seconds into each day."""
    missing = np.isnat(dates)
    nanos = dates.astype(np.int64)
    seconds = np.floor_divide(nanos, 10**9)
    days = np.floor_divide(seconds, 86400)
    day_numbers = (days + EPOCH_DAY).astype(np.float64)
    day_numbers[missing] = np.nan
    return day_numbers, seconds - days * 86400, nanos - seconds * 10**9, missing


def date_slots(dates, column):
    days, _, _, missing = _day_numbers(dates)
    _check_years(days, missing, column)
    return continuous_slots(days, column)


def timestamp_slots(dates, column):
    """Minutes after the start of day number 0, as ParseTimestamp counts
    them from whole seconds."""
    days, seconds, _, missing = _day_numbers(dates)
    _check_years(days, missing, column)
    minutes = np.where(missing, 0, days) * 1440 + (seconds + 30) // 60
    slots = minutes.astype(np.int64).astype(np.int32)
    slots[missing] = UNKNOWN_TIMESTAMP
    return slots.view(np.uint32).copy()


def _check_years(days, missing, column):
    known = days[~missing]
    if len(known) and (known.min() < FIRST_DAY or known.max() > LAST_DAY):
        raise ValueError(f"column {column!r} holds a date outside the years 1000 .. 9999")


def is_midnight(dates):
    _, seconds, nanos, missing = _day_numbers(dates)
    return bool(np.all((seconds[~missing] == 0) & (nanos[~missing] == 0)))


# ----------------------------------------------------------------- discrete


def _factorized(series):
    """Codes (-1 missing) and the distinct values they stand for: the
    categories of a categorical column, else the values in order of first
    appearance."""
    if isinstance(series.dtype, pd.CategoricalDtype):
        return series.cat.codes.to_numpy(), list(series.cat.categories), bool(series.cat.ordered)
    codes, uniques = pd.factorize(series.to_numpy(dtype=object), sort=False)
    return codes, list(uniques), False


def _numbered(series, number_of, new_value):
    """The slots of a discrete column: each distinct value by `number_of`
    (name -> value number), "?" unknown, "N/A" not applicable, and a value
    not there by new_value(k, value, name), k being its code. Also the
    codes, the distinct values and whether they are ordered."""
    codes, uniques, ordered = _factorized(series)
    lookup = np.empty(len(uniques) + 1, dtype=np.uint32)
    for k, unique in enumerate(uniques):
        name = item_text(unique)
        if name == "?":
            lookup[k] = UNKNOWN
        elif name == "N/A":
            lookup[k] = NOT_APPLICABLE
        elif name in number_of:
            lookup[k] = number_of[name]
        else:
            lookup[k] = new_value(k, unique, name)
    lookup[len(uniques)] = UNKNOWN
    return lookup[codes], codes, uniques, ordered


def discrete_values(series, column):
    """A training column as a discrete attribute: its values (names in order,
    "N/A" and "?" not among them), whether they are ordered, and its slots."""
    values = []
    number_of = {}

    def new_value(_, unique, name):
        check_item(name, f"value {unique!r} of column {column!r}")
        number_of[name] = len(values) + 2
        values.append(name)
        return number_of[name]

    slots, _, _, ordered = _numbered(series, number_of, new_value)
    return values, ordered, slots


def lookup_slots(series, names, column, other, what):
    """A column read against the value names of attribute `what`: names[v]
    names value v + 1, and a value not there is `other` (a slot), or unknown
    with a warning when `other` is None."""
    number_of = {}
    for v, name in enumerate(names, start=1):
        number_of.setdefault(name, v)
    unseen = []

    def new_value(k, _, __):
        if other is not None:
            return other
        unseen.append(k)
        return UNKNOWN

    slots, codes, uniques, _ = _numbered(series, number_of, new_value)
    if unseen:
        count = int(np.isin(codes, unseen).sum())
        warnings.warn(
            f"column {column!r}: {count} value(s) that attribute `{what}' does not have, read as unknown "
            f"(for example {uniques[unseen[0]]!r})",
            UserWarning,
            stacklevel=4,
        )
    return slots


# ------------------------------------------------ columns against attributes


def is_missing(value):
    """None, NaN, NaT or pd.NA."""
    return np.ndim(value) == 0 and bool(pd.isna(value))


def _strings(series):
    """Each value as the text a case file would hold, None when missing."""
    return [None if pd.isna(v) else item_text(v) for v in series.to_numpy(dtype=object)]


def _parsed(series, parse, column, what, kind):
    """A column of texts parsed by the engine's reader of `kind`; a text it
    does not read is unknown, with a warning."""
    values = np.full(len(series), np.nan)
    slots = None
    bad = []
    for i, text in enumerate(_strings(series)):
        if text is None or text == "?":
            continue
        if text == "N/A":
            if slots is None:
                slots = {}
            slots[i] = NOT_APPLICABLE
            continue
        value = parse(text)
        if value is None:
            bad.append(text)
        else:
            values[i] = value
    if bad:
        warnings.warn(
            f"column {column!r}: {len(bad)} value(s) that are not a {kind} for attribute `{what}', "
            f"read as unknown (for example {bad[0]!r})",
            UserWarning,
            stacklevel=4,
        )
    return values, slots or {}


def _with_not_applicable(slots, not_applicable):
    for i, slot in not_applicable.items():
        slots[i] = slot
    return slots


def _text_column(series):
    dtype = series.dtype
    return not (
        pd.api.types.is_numeric_dtype(dtype)
        or pd.api.types.is_datetime64_any_dtype(dtype)
        or pd.api.types.is_timedelta64_dtype(dtype)
    ) and any(isinstance(v, str) for v in _object_values(series))


def _parse_number(text):
    return _engine.parse_continuous(text)


def _parse_date(text):
    day = _engine.parse_date(text)
    return day if day >= 1 else None


def _parse_time(text):
    seconds = _engine.parse_time(text)
    return seconds if seconds >= 0 else None


def attribute_slots(attribute, series, column, other=None):
    """A column of cases to classify (or of test cases) read for `attribute`
    (a dict: name, kind, values) as a case file is read."""
    kind = attribute["kind"]
    what = attribute["name"]
    if kind == "discrete":
        names = attribute["values"]
        if other is None and attribute.get("collected"):
            other = np.uint32(len(names) + 1)  # "<other>"
        return lookup_slots(series, names, column, other, what)
    if kind == "continuous":
        if _text_column(series):
            values, not_applicable = _parsed(series, _parse_number, column, what, "number")
            return _with_not_applicable(continuous_slots(values, column), not_applicable)
        if pd.api.types.is_datetime64_any_dtype(series.dtype) or pd.api.types.is_timedelta64_dtype(series.dtype):
            raise ValueError(f"column {column!r} holds dates or times, but attribute `{what}' is continuous")
        return continuous_slots(_floats(series, column), column)
    if kind == "date" or kind == "timestamp":
        if _text_column(series):
            if kind == "date":
                values, not_applicable = _parsed(series, _parse_date, column, what, "date")
                return _with_not_applicable(continuous_slots(values, column), not_applicable)
            values, not_applicable = _parsed(series, _engine.parse_timestamp, column, what, "timestamp")
            slots = np.where(np.isnan(values), UNKNOWN_TIMESTAMP, np.nan_to_num(values)).astype(np.int32)
            return _with_not_applicable(slots.view(np.uint32).copy(), not_applicable)
        dates = _datetimes(series, column)
        return date_slots(dates, column) if kind == "date" else timestamp_slots(dates, column)
    if kind == "time":
        if _text_column(series):
            values, not_applicable = _parsed(series, _parse_time, column, what, "time")
            return _with_not_applicable(continuous_slots(values, column), not_applicable)
        return continuous_slots(_seconds_of_times(series, column), column)
    raise ValueError(f"attribute `{what}' takes no values")


# ------------------------------------------------------------ training data


def class_numbers(y, classes):
    """The class numbers (1 .., 0 unknown) of labels `y` among `classes`
    (the engine's class names), and the labels that are none of them."""
    number_of = {name: c for c, name in enumerate(classes, start=1)}
    codes, uniques = pd.factorize(np.asarray(y, dtype=object), sort=False)
    lookup = np.zeros(len(uniques) + 1, dtype=np.uint32)
    unknown = []
    for k, label in enumerate(uniques):
        c = number_of.get(item_text(label))
        if c is None:
            unknown.append(label)
        else:
            lookup[k] = c
    return lookup[codes], unknown


def describe_training(columns, names, index, y_labels, y_name, classes):
    """The description of a training set and its table.

    columns, names: X's columns and their attribute names; index: a named
    index gives the label attribute; y_labels: the class number of each row
    (0 unknown); y_name: the target attribute's name, or None for a class
    list; classes: the class names."""
    attributes = []
    slot_columns = [y_labels.astype(np.uint32)]
    if y_name is not None:
        attributes.append({"name": y_name, "kind": "discrete", "ordered": False, "values": list(classes)})
        target = y_labels.astype(np.uint32)
        target[y_labels == 0] = UNKNOWN
        slot_columns.append(target)
    labels = None
    if index is not None and index.name is not None and not isinstance(index, pd.MultiIndex):
        label_name = item_text(index.name)
        check_item(label_name, f"the name {index.name!r} of the index")
        attributes.append({"name": label_name, "kind": "label", "ordered": False, "values": []})
        slot_columns.append(np.zeros(len(index), dtype=np.uint32))
        labels = label_texts(index)
    for name, series in zip(names, columns):
        kind = kind_of(series)
        attribute = {"name": name, "kind": kind, "ordered": False, "values": []}
        if kind == "discrete":
            attribute["values"], attribute["ordered"], slots = discrete_values(series, name)
        elif kind == "continuous":
            slots = continuous_slots(_floats(series, name), name)
        elif kind == "time":
            slots = continuous_slots(_seconds_of_times(series, name), name)
        else:
            dates = _datetimes(series, name)
            if is_midnight(dates):
                attribute["kind"] = "date"
                slots = date_slots(dates, name)
            else:
                attribute["kind"] = "timestamp"
                slots = timestamp_slots(dates, name)
        attributes.append(attribute)
        slot_columns.append(slots)
    seen = {}
    for attribute in attributes:
        check_item(attribute["name"], f"the attribute name {attribute['name']!r}")
        if attribute["name"] in seen:
            raise ValueError(f"two attributes are named {attribute['name']!r}")
        seen[attribute["name"]] = True
    description = {
        "classes": list(classes),
        "class_attribute": 1 if y_name is not None else 0,
        "attributes": attributes,
    }
    return description, table_of(slot_columns, labels)


def label_texts(index):
    texts = []
    for v in index:
        text = "" if is_missing(v) else item_text(v)
        texts.append(text if text != "" else "?")
    for text in texts:
        if "\0" in text or len(text.encode("utf-8")) > MAX_ITEM:
            raise ValueError(f"the case label {text[:40]!r} cannot be held in a case file")
    return texts


def table_of(slot_columns, labels):
    slots = np.empty((len(slot_columns[0]), len(slot_columns)), dtype=np.uint32)
    for j, column in enumerate(slot_columns):
        slots[:, j] = column
    return {"slots": slots, "labels": labels}


def describe_test(description, columns, names, index, y_labels):
    """The table of test cases against a training description."""
    attributes = description["attributes"]
    slot_columns = [y_labels.astype(np.uint32)]
    labels = None
    inputs = iter(zip(names, columns))
    for attribute in attributes:
        if attribute["kind"] == "label":
            slot_columns.append(np.zeros(len(y_labels), dtype=np.uint32))
            labels = label_texts(index) if index is not None else ["?"] * len(y_labels)
        elif description["class_attribute"] and attribute is attributes[description["class_attribute"] - 1]:
            target = y_labels.astype(np.uint32)
            target[y_labels == 0] = UNKNOWN
            slot_columns.append(target)
        else:
            name, series = next(inputs)
            if attribute["kind"] == "discrete":
                values = attribute["values"]
                # Value numbers as the training table gives them; a value
                # not collected there is past them ("<other>").
                other = np.uint32(len(values) + 2) if len(values) < 2 else None
                slot_columns.append(lookup_slots(series, ["N/A"] + values, name, other, attribute["name"]))
            else:
                slot_columns.append(attribute_slots(attribute, series, name))
    return table_of(slot_columns, labels)
