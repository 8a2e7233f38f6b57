#!/usr/bin/python3
"""Prints the first sheet of a workbook as JSON, read by openpyxl (not by the
writer under test): every cell's value and number format, the frozen cell and
the column widths."""
import datetime
import json
import sys

import openpyxl
from openpyxl.utils import get_column_letter


def value_of(cell):
    if isinstance(cell.value, datetime.datetime):
        # To the nearest second: the serial day count carries no exact seconds.
        nearest = cell.value + datetime.timedelta(microseconds=500000)
        return {"date": nearest.isoformat(timespec="seconds")}
    return cell.value


def main(path):
    sheet = openpyxl.load_workbook(path).worksheets[0]
    rows = [[{"value": value_of(cell), "format": cell.number_format} for cell in row]
            for row in sheet.iter_rows()]
    widths = [sheet.column_dimensions[get_column_letter(column)].width
              for column in range(1, sheet.max_column + 1)]
    json.dump({"freeze": sheet.freeze_panes, "widths": widths, "rows": rows}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
