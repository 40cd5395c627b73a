#!/usr/bin/python3
# Writes the seed corpus of the .xls reader into xls-seeds/ beside this
# script: small workbooks from xlwt and, where installed, from Gnumeric's
# converter (BIFF5), and hand-built compound files for the records no
# writer here produces (split shared strings, chart and macro sheets,
# every formula result, a password, a BIFF5 code page, damage).
#   make_xls_seeds.py
import datetime
import os
import shutil
import struct
import subprocess
import tempfile

import xlwt

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "xls-seeds")
os.makedirs(out, exist_ok=True)


def record(kind, data=b""):
    return struct.pack("<HH", kind, len(data)) + data


def cell(row, col, xf=0):
    return struct.pack("<HHH", row, col, xf)


def narrow(text):
    raw = text.encode("latin-1")
    return struct.pack("<HB", len(raw), 0) + raw


def bof(kind, version=0x0600):
    extra = struct.pack("<II", 0, 6) if version == 0x0600 else b""
    return record(0x0809, struct.pack("<HHHH", version, kind, 0x0DBB, 0x07CC) + extra)


def stream(globals_, sheets, version=0x0600):
    """sheets: (name, BOUNDSHEET type, BOF type, records); a name in bytes
    stands as written, in the workbook's code page."""
    def front(offsets):
        body = bof(0x0005, version) + globals_
        for i, (name, kind, _, _) in enumerate(sheets):
            raw = name if isinstance(name, bytes) else name.encode("latin-1")
            head = struct.pack("<IBBB", offsets[i] if offsets else 0, 0, kind, len(raw))
            body += record(0x0085, head + (b"\x00" + raw if version == 0x0600 else raw))
        return body + record(0x000A)
    bodies = [bof(bof_kind, version) + recs + record(0x000A) for _, _, bof_kind, recs in sheets]
    offsets, at = [], len(front(None))
    for b in bodies:
        offsets.append(at)
        at += len(b)
    return front(offsets) + b"".join(bodies)


def compound(name, data):
    """One stream in a version 3 compound file: FAT, directory, stream."""
    data = data + b"\x00" * max(0, 4096 - len(data))
    data += b"\x00" * (-len(data) % 512)
    count = len(data) // 512
    fat = [0xFFFFFFFD, 0xFFFFFFFE] + [2 + i + 1 for i in range(count - 1)] + [0xFFFFFFFE]
    fat += [0xFFFFFFFF] * (128 - len(fat))
    header = bytearray(512)
    header[0:8] = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"
    struct.pack_into("<HHHHH", header, 0x18, 0x3E, 3, 0xFFFE, 9, 6)
    struct.pack_into("<IIIIIII", header, 0x2C, 1, 1, 0, 4096, 0xFFFFFFFE, 0, 0xFFFFFFFE)
    struct.pack_into("<I", header, 0x4C, 0)
    for i in range(1, 109):
        struct.pack_into("<I", header, 0x4C + 4 * i, 0xFFFFFFFF)

    def entry(entry_name, kind, child, start, size):
        e = bytearray(128)
        raw = entry_name.encode("utf-16-le")
        e[0:len(raw)] = raw
        struct.pack_into("<HBB", e, 0x40, len(raw) + 2 if entry_name else 0, kind, 1)
        struct.pack_into("<III", e, 0x44, 0xFFFFFFFF, 0xFFFFFFFF, child)
        struct.pack_into("<II", e, 0x74, start, size)
        return bytes(e)
    directory = entry("Root Entry", 5, 1, 0xFFFFFFFE, 0) + entry(name, 2, 0xFFFFFFFF, 2, len(data))
    directory += entry("", 0, 0xFFFFFFFF, 0, 0) * 2
    return bytes(header) + struct.pack("<128I", *fat) + directory + data


def compound_tree(entries):
    """A version 3 compound file of the directory entries after the root,
    each (name, kind, left, right, child, data): kind 1 a storage, 2 a
    stream; entry 1 is the root's child. Streams under 4096 bytes lie in
    the mini stream, which is the last thing in the file."""
    none, end = 0xFFFFFFFF, 0xFFFFFFFE
    pad = lambda data, unit: data + b"\x00" * (-len(data) % unit)
    dir_sectors = (len(entries) + 1 + 3) // 4
    fat = [0xFFFFFFFD]

    def chain(table, first, count):
        table.extend([first + i + 1 for i in range(count - 1)] + [end])
        return first
    chain(fat, 1, dir_sectors)
    small = [i for i, e in enumerate(entries) if e[1] == 2 and len(e[5]) < 4096]
    mini_fat_sector = len(fat) if small else end
    if small:
        fat.append(end)
    starts, mini, mini_fat, body = {}, b"", [], b""
    for i, (_, kind, _, _, _, data) in enumerate(entries):
        if i in small:
            starts[i] = chain(mini_fat, len(mini) // 64, (len(data) + 63) // 64)
            mini += pad(data, 64)
        elif kind == 2:
            starts[i] = chain(fat, len(fat), (len(data) + 511) // 512)
            body += pad(data, 512)
    mini_start = chain(fat, len(fat), (len(mini) + 511) // 512) if small else end
    fat += [none] * (128 - len(fat))
    header = bytearray(512)
    header[0:8] = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"
    struct.pack_into("<HHHHH", header, 0x18, 0x3E, 3, 0xFFFE, 9, 6)
    struct.pack_into("<IIIIIII", header, 0x2C, 1, 1, 0, 4096, mini_fat_sector, 1 if small else 0, end)
    struct.pack_into("<109I", header, 0x4C, 0, *[none] * 108)

    def entry(entry_name, kind, left, right, child, start, size):
        e = bytearray(128)
        raw = entry_name.encode("utf-16-le")
        e[0:len(raw)] = raw
        struct.pack_into("<HBB", e, 0x40, len(raw) + 2 if entry_name else 0, kind, 1)
        struct.pack_into("<III", e, 0x44, left, right, child)
        struct.pack_into("<II", e, 0x74, start, size)
        return bytes(e)
    directory = entry("Root Entry", 5, none, none, 1, mini_start, len(mini))
    for i, (entry_name, kind, left, right, child, data) in enumerate(entries):
        directory += entry(entry_name, kind, left, right, child, starts.get(i, 0), len(data))
    directory += entry("", 0, none, none, none, 0, 0) * (4 * dir_sectors - len(entries) - 1)
    if small:
        directory += struct.pack("<128I", *(mini_fat + [none] * (128 - len(mini_fat))))
    return bytes(header) + struct.pack("<128I", *fat) + directory + body + pad(mini, 512)


def save(name, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


# Written by xlwt: shared strings, numbers, dates, Booleans, errors.
book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("Values")
for c, h in enumerate(["Name", "Amount", "When", "Flag", "Fault"]):
    sheet.write(0, c, h)
sheet.write(1, 0, "Ann")
sheet.write(1, 1, 12.5)
sheet.write(1, 2, datetime.datetime(2024, 1, 2, 3, 4, 5), xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm:ss"))
sheet.write(1, 3, True)
sheet.row(1).set_cell_error(4, "#DIV/0!")
sheet.write(2, 0, "Grüße 日本")
sheet.write(2, 1, 1.5, xlwt.easyxf(num_format_str="[h]:mm:ss"))
book.add_sheet("Empty")
with tempfile.TemporaryDirectory() as tmp:
    path = os.path.join(tmp, "xlwt.xls")
    book.save(path)
    shutil.copy(path, os.path.join(out, "xlwt-values.xls"))
    if shutil.which("ssconvert"):
        biff5 = os.path.join(tmp, "biff5.xls")
        subprocess.run(["ssconvert", "--export-type=Gnumeric_Excel:excel_biff7", path, biff5],
                       check=True, capture_output=True)
        shutil.copy(biff5, os.path.join(out, "gnumeric-biff5.xls"))

# Shared strings split across CONTINUE records, in characters, runs and a
# phonetic guide.
sst = struct.pack("<II", 4, 4) + narrow("Head") + struct.pack("<HB", 6, 0) + b"abc"
sst_records = record(0x00FC, sst) + record(0x003C, b"\x01" + "def".encode("utf-16-le")
                                            + struct.pack("<HBH", 4, 8, 2) + b"rich" + b"\x01" * 4)
sst_records += record(0x003C, b"\x02" * 4 + struct.pack("<HBI", 2, 4, 6) + b"ph" + b"\x03" * 2)
sst_records += record(0x003C, b"\x04" * 4)
cells = b"".join(record(0x00FD, cell(i, 0) + struct.pack("<I", i)) for i in range(4))
save("split-shared-strings.xls", compound("Workbook", stream(sst_records, [("S", 0, 0x10, cells)])))

# Every cell record and formula result, with date, East Asian date and
# duration styles.
def xf(fmt):
    return record(0x00E0, struct.pack("<HH", 0, fmt) + b"\x00" * 16)
styles = record(0x041E, struct.pack("<H", 164) + narrow("[h]:mm")) + xf(0) + xf(14) + xf(31) + xf(164)
special = lambda r, c, kind, value: record(0x0006, cell(r, c) + bytes([kind, 0, value, 0, 0, 0, 0xFF, 0xFF])
                                           + b"\x00" * 6 + struct.pack("<H", 0))
cells = record(0x0204, cell(0, 0) + narrow("x")) + record(0x0203, cell(1, 0, 1) + struct.pack("<d", 45000.5))
cells += record(0x027E, cell(2, 0, 2) + struct.pack("<I", 45000 << 2 | 2))
cells += record(0x00BD, struct.pack("<HH", 3, 0) + struct.pack("<HI", 3, 150 << 2 | 3) * 2 + struct.pack("<H", 1))
cells += record(0x0205, cell(4, 0) + b"\x01\x00") + record(0x0205, cell(5, 0) + b"\x07\x01")
cells += special(6, 0, 0, 0) + record(0x0207, narrow("via string")) + special(7, 0, 1, 1) + special(8, 0, 2, 7)
cells += special(9, 0, 3, 0) + record(0x0201, cell(10, 0)) + record(0x00D6, cell(11, 0) + narrow("rs") + b"\x00\x00")
save("cell-records.xls", compound("Workbook", stream(styles, [("Cells", 0, 0x10, cells)])))

# Sheets that make no table, and an embedded chart inside a worksheet.
one = record(0x0204, cell(0, 0) + narrow("x")) + record(0x0203, cell(1, 0) + struct.pack("<d", 1))
embedded = one + bof(0x0020) + record(0x0203, cell(5, 0) + struct.pack("<d", 9)) + record(0x000A)
save("sheet-kinds.xls", compound("Workbook", stream(b"", [
    ("Work", 0, 0x10, embedded), ("Chart", 2, 0x20, one), ("Macro", 1, 0x40, one), ("Module", 6, 0x06, one),
    ("Dialog", 0, 0x10, record(0x0081, struct.pack("<H", 0x11)) + one)])))

# BIFF5 in the Cyrillic code page, 1904 dates, stream named in capitals.
globals5 = record(0x0042, struct.pack("<H", 1251)) + record(0x0022, struct.pack("<H", 1))
label5 = record(0x0204, cell(0, 0) + struct.pack("<H", 6) + "Привет".encode("cp1251"))
save("biff5-cyrillic.xls", compound("BOOK", stream(globals5, [("Data", 0, 0x10, label5)], 0x0500)))

# Refusals: a password, an early version, damage.
save("password.xls", compound("Workbook", stream(record(0x002F, b"\x01" * 54), [("S", 0, 0x10, b"")])))
save("biff4-plain.xls", record(0x0409, struct.pack("<HHH", 0, 0x10, 0)) + record(0x000A))
whole = compound("Workbook", stream(b"", [("S", 0, 0x10, one)]))
save("cut-short.xls", whole[:len(whole) - 3000])

# The root's own stream (BIFF5, named Book) beside an embedded object's
# workbook stream inside a storage, whose sheet is empty.
own = record(0x0204, cell(0, 0) + struct.pack("<H", 4) + b"Name") + record(0x0204, cell(1, 0) + struct.pack("<H", 3) + b"Own")
own += record(0x0203, cell(0, 1) + struct.pack("<d", 0)) + record(0x0203, cell(1, 1) + struct.pack("<d", 7))
save("root-stream-beside-embedded.xls", compound_tree([
    ("Book", 2, 0xFFFFFFFF, 2, 0xFFFFFFFF, stream(b"", [("Own", 0, 0x10, own)], 0x0500)),
    ("MBD0000A1B2", 1, 0xFFFFFFFF, 0xFFFFFFFF, 3, b""),
    ("Workbook", 2, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, stream(b"", [("Embedded", 0, 0x10, b"")]))]))

# BIFF5 in the Mac Central European code page.
def label5(row, col, text, codec):
    raw = text.encode(codec)
    return record(0x0204, cell(row, col) + struct.pack("<H", len(raw)) + raw)
mac_ce = label5(0, 0, "Ładowność", "mac_latin2") + label5(0, 1, "Żółw", "mac_latin2")
mac_ce += record(0x0203, cell(1, 0) + struct.pack("<d", 12.5)) + label5(1, 1, "ąę", "mac_latin2")
save("biff5-mac-central-european.xls", compound("Book", stream(
    record(0x0042, struct.pack("<H", 10029)), [("Ärkusz1".encode("mac_latin2"), 0, 0x10, mac_ce)], 0x0500)))

# Formulas, one of them typed as in BIFF4.
def formula(kind, row, col, value):
    return record(kind, cell(row, col) + struct.pack("<dHIH", value, 0, 0, 3) + b"\x1E\x02\x00")
cells = record(0x0204, cell(0, 0) + narrow("N")) + formula(0x0006, 1, 0, 1) + formula(0x0406, 2, 0, 2)
cells += formula(0x0006, 3, 0, 3)
save("formula-0406.xls", compound("Workbook", stream(b"", [("F", 0, 0x10, cells)])))

# Empty texts without their byte of options: a LABEL and a FORMAT; and
# FORMAT records that cannot be read, one empty, one whose text runs past
# its end, before a date format that can.
styles = record(0x041E, struct.pack("<HH", 164, 0)) + record(0x041E) + record(0x041E, struct.pack("<HHB", 165, 10, 0) + b"ab")
styles += record(0x041E, struct.pack("<H", 166) + narrow("yyyy-mm-dd")) + xf(0) + xf(164) + xf(165) + xf(166)
cells = b"".join(record(0x0204, cell(0, c) + narrow(h)) for c, h in enumerate(["Label", "Empty", "Broken", "Date"]))
cells += record(0x0204, cell(1, 0) + struct.pack("<H", 0)) + record(0x0203, cell(1, 1, 1) + struct.pack("<d", 1.5))
cells += record(0x0203, cell(1, 2, 2) + struct.pack("<d", 2.5)) + record(0x0203, cell(1, 3, 3) + struct.pack("<d", 45000.5))
save("empty-texts.xls", compound("Workbook", stream(styles, [("E", 0, 0x10, cells)])))

# A shared string whose characters go on in two-byte form after a CONTINUE
# record that holds only the byte of options.
sst = struct.pack("<II", 3, 3) + narrow("Head") + struct.pack("<HB", 6, 0) + b"abc"
sst_records = record(0x00FC, sst) + record(0x003C, b"\x01") + record(0x003C, b"\x01" + "déf".encode("utf-16-le") + narrow("next"))
cells = b"".join(record(0x00FD, cell(i, 0) + struct.pack("<I", i)) for i in range(3))
save("option-byte-continue.xls", compound("Workbook", stream(sst_records, [("S", 0, 0x10, cells)])))

# A workbook stream in the mini stream, the file cut inside the padding of
# the mini stream's last sector: the stream's own bytes are all there.
small = stream(b"", [("S", 0, 0x10, one)])
small += b"\x00" * (-(len(small) + 24) % 64)   # 24 bytes of padding in the last mini sector
whole = compound_tree([("Workbook", 2, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, small)])
mini_stream = len(small) + 24
mini_end = len(whole) - (-mini_stream % 512)
save("cut-in-mini-padding.xls", whole[:mini_end - 11])
