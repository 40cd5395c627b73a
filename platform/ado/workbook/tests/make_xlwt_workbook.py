#!/usr/bin/python3
# Writes, as a BIFF8 file through xlwt, the workbook that ConvertedXlsTest
# writes as .xlsx, with the formulas' results in place of the formulas:
#   make_xlwt_workbook.py OUT.xls THIRD_NAME
import datetime
import sys

import xlwt

book = xlwt.Workbook(encoding="utf-8")
values = book.add_sheet("Values")
stamp = xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm:ss")
day = xlwt.easyxf(num_format_str="yyyy-mm-dd")
elapsed = xlwt.easyxf(num_format_str="[h]:mm:ss")
clock = xlwt.easyxf(num_format_str="hh:mm:ss")
headers = ["Name", "Amount", "When", "Day", "Elapsed", "Clock", "Flag", "Twice", "Fault", "Joined", "Check"]
for c, name in enumerate(headers):
    values.write(0, c, name)
rows = [
    ("Ann", 12.5, datetime.datetime(2024, 1, 2, 3, 4, 5), datetime.date(2024, 2, 29), 1.5, 0.75, True, "#DIV/0!"),
    ("Bob", -3, datetime.datetime(1999, 12, 31, 23, 59, 59), datetime.date(1900, 3, 1), 2.25, 0.5, False, "#N/A!"),
    (sys.argv[2], 3000000000, datetime.datetime(2000, 2, 29, 12), datetime.date(1904, 1, 1), 0.125, 0.0, True,
     "#NUM!"),
]
for r, (name, amount, when, date, hours, time, flag, fault) in enumerate(rows, start=1):
    values.write(r, 0, name)
    values.write(r, 1, amount)
    values.write(r, 2, when, stamp)
    values.write(r, 3, date, day)
    values.write(r, 4, hours, elapsed)
    values.write(r, 5, time, clock)
    values.write(r, 6, flag)
    values.write(r, 7, amount * 2)
    values.row(r).set_cell_error(8, fault)
    values.write(r, 9, name + "!")
    values.write(r, 10, amount > 0)
values.write_rich_text(4, 0, ["plain ", ("bold", xlwt.easyfont("bold true"))])

second = book.add_sheet("Second")
second.write(0, 0, "Key")
second.write(1, 0, "k" * 300)
second.write(3, 0, "end")

offset = book.add_sheet("P&L")
offset.write(2, 1, "Code")
offset.write(2, 2, "Value")
offset.write(3, 1, "a")
offset.write(3, 2, 7)
book.save(sys.argv[1])
