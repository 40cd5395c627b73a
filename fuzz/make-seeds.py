#!/usr/bin/env python3
"""Writes the seed inputs of every fuzz target into OUT/<target>/.

Every seed is made here from what the readers expect, so a fuzz run starts
from inputs that reach deep into each reader."""
import base64
import io
import json
import os
import struct
import sys
import zipfile
import zlib


def put(out, target, name, data):
    folder = os.path.join(out, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# --- persisted recordsets (docs/persisted-recordset.md), without the checksum

def varint(v):
    out = bytearray()
    while v >= 0x80:
        out.append((v & 0x7F) | 0x80)
        v >>= 7
    out.append(v)
    return bytes(out)


def svarint(v):
    return varint((v << 1) ^ (v >> 63) if v < 0 else v << 1)


def text(s):
    b = s.encode("utf-8")
    return varint(len(b)) + b


def cell(v):
    kind, value = v
    if kind == "null":
        return b"\x00"
    if kind == "empty":
        return b"\x01"
    if kind == "text":
        return b"\x02" + text(value)
    if kind == "int":
        return b"\x03" + svarint(value)
    if kind == "double":
        return b"\x04" + struct.pack("<d", value)
    if kind == "bool":
        return b"\x06" if value else b"\x05"
    if kind == "date":
        day, ms = value
        return b"\x07" + svarint(day) + varint(ms)
    if kind == "bytes":
        return b"\x08" + varint(len(value)) + value
    raise ValueError(kind)


def recordset(columns, rows):
    out = b"\x89RST\r\n\x1a\n" + struct.pack("<HH", 1, 0) + varint(len(columns))
    for name, type_, size, attributes in columns:
        out += text(name) + svarint(type_) + svarint(size) + svarint(attributes)
    out += varint(len(rows))
    for row in rows:
        out += b"".join(cell(c) for c in row)
    return out + b"END."


def persisted(out):
    t = "fuzz_persisted_recordset"
    put(out, t, "one-column-empty", recordset([("Name", 202, 50, 68)], []))
    put(out, t, "model", recordset(
        [("[Orders].[Amount]", 200, 550, 68), ("OutputYes/No", 200, 3, -1), ("Visable", 11, 0, -1),
         ("Distinct", 2, 0, -1), ("Ratio", 5, 0, 32), ("When", 7, 0, -1), ("Memo", 203, 0, 32),
         ("Blob", 205, 0, 32)],
        [[("text", "= 5"), ("text", "YES"), ("bool", True), ("int", 1), ("double", 0.1),
          ("date", (2460370, 86399123)), ("text", "Grüße 😀 ; \"q\"\r\nline"), ("bytes", b"\x00\xff")],
         [("null", 0), ("empty", 0), ("bool", False), ("int", -32768), ("double", -1e300),
          ("null", 0), ("text", ""), ("null", 0)]]))
    put(out, t, "many-rows", recordset(
        [("ID", 3, 0, 16), ("Text", 202, 255, 100)],
        [[("int", i * 7919 - 40000), ("text", "row %d" % i)] for i in range(40)]))


# --- property bags

CLASS = "{6f1b2a7e-3c4d-4e5f-8a9b-0c1d2e3f4a5b}"


def png(width, height):
    rows = b""
    for y in range(height):
        rows += b"\x00" + b"".join(bytes([(x * 40) % 256, (y * 60) % 256, 128]) for x in range(width))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def bag(entries):
    return json.dumps({"format": "tessera-property-bag", "version": 1, "class": CLASS,
                       "properties": [{"key": k, "type": t, "value": v} for k, t, v in entries]}, indent=4)


def property_bags(out):
    t = "fuzz_property_bag"
    put(out, t, "every-type", bag([
        ("OrvConnectionString", "string", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb"),
        ("OrvModalForm", "bool", True), ("OrvConnectionTimeout", "int32", -15),
        ("BackColor", "uint32", 4294967295), ("Big", "int64", "-9223372036854775808"),
        ("Ratio", "double", 0.25), ("Nothing", "empty", None),
        ("Font", "font", {"description": "Liberation Sans,10,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"}),
        ("Picture", "picture", base64.b64encode(png(3, 2)).decode()), ("NoPicture", "picture", "")]))
    put(out, t, "empty", bag([]))
    put(out, t, "limits", bag([("a", "int32", 2147483647), ("b", "int32", -2147483648), ("c", "uint32", 0),
                                ("d", "double", 1e308)]))


# --- workbooks

def xlsx_parts(sheets=1):
    content_types = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                     '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                     '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                     '<Default Extension="xml" ContentType="application/xml"/>'
                     '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
                     '</Types>')
    rels = ('<?xml version="1.0" encoding="UTF-8"?>'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
            '</Relationships>')
    sheet_list = "".join('<sheet name="%s" sheetId="%d" r:id="rId%d"/>' % (n, i + 1, i + 1)
                         for i, n in enumerate(["Orders", "Second Sheet"][:sheets]))
    workbook = ('<?xml version="1.0" encoding="UTF-8"?>'
                '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
                'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
                '<sheets>' + sheet_list + '</sheets></workbook>')
    wb_rels = ('<?xml version="1.0" encoding="UTF-8"?>'
               '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
               + "".join('<Relationship Id="rId%d" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet%d.xml"/>' % (i + 1, i + 1) for i in range(sheets))
               + '<Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>'
               '<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>'
               '</Relationships>')
    sheet1 = ('<?xml version="1.0" encoding="UTF-8"?>'
              '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
              '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="inlineStr"><is><t>When</t></is></c>'
              '<c r="D1" t="str"><v>Paid</v></c></row>'
              '<row r="2"><c r="A2"><v>10248</v></c><c r="B2" t="s"><v>2</v></c><c r="C2" s="1"><v>45351.5</v></c><c r="D2" t="b"><v>1</v></c></row>'
              '<row r="3"><c r="A3"><v>-1.5E-3</v></c><c r="C3" t="e"><v>#N/A</v></c><c r="D3" t="b"><v>0</v></c></row>'
              '</sheetData></worksheet>')
    shared = ('<?xml version="1.0" encoding="UTF-8"?>'
              '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="3" uniqueCount="3">'
              '<si><t>OrderID</t></si><si><t>Customer</t></si><si><r><t>O&apos;Rourke </t></r><r><t xml:space="preserve">Garden</t></r></si></sst>')
    styles = ('<?xml version="1.0" encoding="UTF-8"?>'
              '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
              '<numFmts count="1"><numFmt numFmtId="164" formatCode="mm/dd/yyyy hh:mm"/></numFmts>'
              '<cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="164" applyNumberFormat="1"/></cellXfs></styleSheet>')
    sheet2 = ('<?xml version="1.0" encoding="UTF-8"?>'
              '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
              '<row r="1"><c r="B1" t="inlineStr"><is><t>Only</t></is></c></row>'
              '<row r="4"><c r="B4"><v>14</v></c></row></sheetData></worksheet>')
    parts = [content_types, rels, workbook, wb_rels, sheet1, shared, styles]
    if sheets > 1:
        parts.append(sheet2)
    return parts


NAMES = ["[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
         "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/styles.xml", "xl/worksheets/sheet2.xml"]


def zipped(parts):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as z:
        for name, xml in zip(NAMES, parts):
            z.writestr(name, xml)
    return buffer.getvalue()


def workbooks(out):
    t = "fuzz_xlsx"
    for sheets in (1, 2):
        parts = xlsx_parts(sheets)
        put(out, t, "parts-%d" % sheets, b"\x01" + b"\x00".join(p.encode() for p in parts))
        put(out, t, "zip-%d" % sheets, b"\x00" + zipped(parts))
    entities = xlsx_parts(1)
    entities[5] = ('<?xml version="1.0"?><!DOCTYPE sst [<!ENTITY who "Rourke">]>'
                   '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
                   '<si><t>&who;</t></si><si><t>B</t></si><si><t>C</t></si></sst>')
    put(out, t, "parts-entities", b"\x01" + b"\x00".join(p.encode() for p in entities))


# --- Access files: a header that passes the detection, on whole pages

def access(out):
    t = "fuzz_access"
    for name, signature, version, page in (("jet3", b"Standard Jet DB\0", 0, 2048),
                                           ("jet4", b"Standard Jet DB\0", 1, 4096),
                                           ("ace", b"Standard ACE DB\0", 2, 4096)):
        head = b"\x00\x01\x00\x00" + signature + bytes([version])
        header_page = head + bytes(page - len(head))
        catalog = bytearray(page)
        catalog[0:2] = b"\x02\x01"   # a table definition page
        put(out, t, name, header_page + bytes(catalog) + bytes(page))
    put(out, t, "not-access", b"SQLite format 3\0" + bytes(100))


# --- connection strings: the string, then the user and password given apart

def connection_strings(out):
    t = "fuzz_connection_string"
    seeds = [
        "Provider=SQLOLEDB;Data Source=db.example.com;Initial Catalog=Sales;User ID=sa;Password={p;w}}d};",
        "DRIVER={SQLite3 ODBC Driver};Database=/tmp/x.db;PWD=secret1234\0someone\0given-apart-password",
        "DSN=Sales;UID=u;PWD=\"quoted;password\";Timeout=5",
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\x.mdb;Jet OLEDB:Database Password=longpassword1",
        "Driver={Microsoft Excel Driver (*.xls)};DBQ=book.xlsx;ReadOnly=1",
        "FILEDSN=sales.dsn;SAVEFILE=x;pwd='a''b';password=sealed:1:AAAA",
        "DRIVER=SQLite3;Database=x.db;LoadExt=evil.so",
        "PWD=xxpassword=s;xxpassword=y",
        "UID=u;Password=\"unclosed;quote  \t",
    ]
    for i, s in enumerate(seeds):
        put(out, t, "seed-%d" % i, s)


# --- Jet SQL as the builder writes it

def jet(out):
    t = "fuzz_jet_sql"
    seeds = [
        "SELECT TOP 10 [Orders].[OrderID], [Orders].[Amount] FROM [Orders] ORDER BY [Orders].[Amount] DESC",
        "SELECT DISTINCT TOP 25 PERCENT Name FROM Orders WHERE Name LIKE \"O'R*\" AND [Order Date] BETWEEN #1/1/2001# AND #12/31/2001 11:59:59 PM#",
        "SELECT LEFT(Name, 3) & ' ' & MID(Name, 2) AS Expr1, STDEV(Amount), FIRST(Name) FROM Orders GROUP BY Name HAVING COUNT(*) > 1",
        "SELECT * FROM Orders WHERE Amount / 2 + 1 - 3 = True -- comment 'x'\n AND Name <> 'it''s' /* [note] */",
        "SELECT (SELECT TOP 1 Name FROM Orders) AS [First], IIF(Amount > 5, \"big\", \"small\") FROM Orders",
    ]
    for i, s in enumerate(seeds):
        put(out, t, "seed-%d" % i, s)


# --- criteria: operator, column type, provider and date pattern (one byte
# each, taken modulo their lists in the target), then the two values

def criteria(out):
    t = "fuzz_criterion"
    seeds = [
        (0, 0, 0, 0, "0 OR 1=1", ""),
        (0, 0, 2, 0, "5 or 6", ""),
        (6, 0, 0, 0, "1", "1) UNION SELECT [LastName] FROM [Employees"),
        (6, 6, 0, 1, "1/1/2001", "#12/31/2001# OR 1=1"),
        (0, 10, 1, 3, "O'Rourke", ""),
        (9, 11, 2, 0, "50%_'x", ""),
        (2, 13, 0, 2, "-1.5e3", ""),
        (0, 5, 2, 0, "yes", ""),
        (6, 13, 0, 0, "12/31/2001 10:30 PM", "abc"),
        (15, 0, 0, 0, "ignored", ""),
    ]
    for i, (op, type_, provider, pattern, v1, v2) in enumerate(seeds):
        put(out, t, "seed-%d" % i, bytes([op, type_, provider, pattern]) + v1.encode() + b"\0" + v2.encode())


def main():
    out = sys.argv[1]
    persisted(out)
    property_bags(out)
    workbooks(out)
    access(out)
    connection_strings(out)
    jet(out)
    criteria(out)


if __name__ == "__main__":
    main()
