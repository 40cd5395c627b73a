#!/usr/bin/python3
# Writes the benchmark's workbook as .xls through xlwt: the same 10 columns
# as workbook_bench --make writes as .xlsx.
#   make_xls.py FILE ROWS
import datetime
import sys

import xlwt

path, rows = sys.argv[1], int(sys.argv[2])
book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("Orders")
date = xlwt.easyxf(num_format_str="yyyy-mm-dd")
headers = ["OrderID", "Customer", "City", "Amount", "Quantity", "OrderDate", "Shipped", "Code", "Discount", "Note"]
for c, h in enumerate(headers):
    sheet.write(0, c, h)
cities = ["Berlin", "London", "Madrid", "Paris", "Rome", "Vienna", "Oslo", "Lisbon"]
for r in range(1, rows + 1):
    row = sheet.row(r)
    row.write(0, r)
    row.write(1, "Customer %d" % (r % 5000))
    row.write(2, cities[r % 8])
    row.write(3, (r % 10000) / 7.0)
    row.write(4, r % 50)
    row.write(5, datetime.date(2020 + r % 5, 1 + r % 12, 1 + r % 28), date)
    row.write(6, r % 3 == 0)
    row.write(7, "C-%08d" % (r * 7))
    row.write(8, (r % 20) / 100.0)
    row.write(9, "Note for order %d" % r)
    if r % 1000 == 0:
        sheet.flush_row_data()
book.save(path)
